// Texts that look like markup, from a stand-in session, reach the page as
// text: list items, grid cells, a message box and its caption. Nothing of them
// becomes an element or runs. Usage: node markup.mjs SERVER DATA WORK
import { chmodSync, mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import assert from 'node:assert/strict';
import { Browser } from './cdp.mjs';
import { startServer } from './server.mjs';

const [serverPath, dataDir, workDir] = process.argv.slice(2).map((a) => resolve(a));
const HOSTILE = ['<img src=x onerror="window.pwned=1">', '<b>bold</b>', '&amp; &lt;', '<script>window.pwned=2</script>'];
const state = (events) => JSON.stringify({
  dialog: 149,
  controls: {
    1084: { items: HOSTILE, selected: HOSTILE[0], enabled: true },
    1106: { rows: [['a', 'b', 'c'], HOSTILE.slice(0, 3)], current: 1 },
  },
  wm: {},
  events,
});
mkdirSync(workDir, { recursive: true });
const tool = join(workDir, 'markup-session');
const quote = (s) => `'${s.replace(/'/g, "'\\''")}'`;
writeFileSync(tool, `#!/bin/sh
echo ${quote(state([{ opened: 149 }, { message: HOSTILE[3], caption: HOSTILE[1] }]))}
while read -r line; do echo ${quote(state([]))}; done
`);
chmodSync(tool, 0o755);

const server = await startServer(serverPath, ['--data', dataDir, '--session-tool', tool]);
const browser = await Browser.launch();
let status = 0;
try {
  const page = await browser.newPage();
  await page.send('Page.navigate', { url: `${server.url}/` });
  await page.waitFor('Number(document.body.dataset.seq) >= 1');
  const seen = await page.evaluate(`(() => ({
    items: [...document.querySelectorAll('[data-id="1084"] [role=option]')].map((li) => li.textContent),
    cells: [...document.querySelectorAll('[data-id="1106"] tr:nth-child(2) td')].map((td) => td.textContent),
    message: document.querySelector('#overlay .message p')?.textContent,
    caption: document.querySelector('#overlay .message h1')?.textContent,
    elements: document.querySelectorAll('#desk img[src="x"], #desk b, #overlay b, #desk script, #overlay script').length,
    pwned: window.pwned ?? null,
  }))()`);
  assert.deepEqual(seen.items, HOSTILE);
  assert.deepEqual(seen.cells, HOSTILE.slice(0, 3));
  assert.equal(seen.message, HOSTILE[3]);
  assert.equal(seen.caption, HOSTILE[1]);
  assert.equal(seen.elements, 0);
  assert.equal(seen.pwned, null);
  console.log('markup from the session is shown as text');
} catch (e) {
  console.error(e);
  status = 1;
} finally {
  server.stop();
  await browser.close();
}
process.exit(status);
