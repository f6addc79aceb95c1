// A whole consultation in a real browser, on a wide screen and on a phone: the
// grower's input through the browser, the state the page shows read from its
// elements after every step and compared with the state line the session
// itself gives for the same commands; the printed programme downloaded and
// its text checked. Usage:
//   node consultation.mjs SERVER TOOL DATA STEPS.jsonl WORK [SCREENSHOTS]
import { execFileSync, spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import assert from 'node:assert/strict';
import { Browser } from './cdp.mjs';
import { startServer } from './server.mjs';
import { Hands } from './ui.mjs';

const [serverPath, toolPath, dataDir, stepsPath, workDir, shotsDir] =
  process.argv.slice(2).map((a) => a && resolve(a));
const TODAY = '18/12/2026';
const steps = readFileSync(stepsPath, 'utf8').split('\n').filter((l) => l.trim()).map((l) => JSON.parse(l));
const PDF_WORDS = ['مانكوزيب', 'كبريت', 'ميكروني', 'WP', 'WG', 'الصدأ', 'البياض', 'الدقيقي'];
const SIZES = [
  { name: 'wide', width: 1280, height: 800, touch: false },
  { name: 'phone', width: 360, height: 640, touch: true },
];
// Screenshots of the screens the first time each waits; the diagnosis screen
// once its confirmed pests are listed; the first question the grower answers.
const SHOTS = { 162: 'main-screen', 190: 'why', 160: 'programme' };
const isDiagnosisShot = (step) => step[0] === 'select' && step[1] === 1097;

// The session's own state lines for the commands, in a fresh run folder.
function sessionLines(commands, name) {
  const run = join(workDir, `session-${name}`);
  rmSync(run, { recursive: true, force: true });
  mkdirSync(run, { recursive: true });
  for (const f of ['Fulbex.KB', 'Fulbex_WM.KB']) cpSync(join(dataDir, f), join(run, f));
  const input = commands.map((c) => JSON.stringify(c[0] === 'print' ? ['print', 'programme.pdf'] : c)).join('\n');
  const r = spawnSync(toolPath, ['session', '--today', TODAY], {
    cwd: run, input, env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' }, maxBuffer: 1 << 28,
  });
  const prefix = JSON.stringify(run).slice(1, -1);
  // The server tells the browser a picture page's pictures, never the page itself.
  const withoutPage = (state) => {
    for (const control of Object.values(state.controls || {})) delete control.page;
    return state;
  };
  return r.stdout.toString().split('\n').filter((l) => l).map((l) => withoutPage(JSON.parse(l.split(`"location":"${prefix}`).join('"location":"'))));
}

async function settle(page) {
  await page.waitFor('document.body.dataset.busy === "0"');
  await new Promise((r) => setTimeout(r, 30));
  await page.waitFor('document.body.dataset.busy === "0"');
}

async function checkPhoneLayout(page, where) {
  const faults = await page.evaluate(`(() => {
    const faults = [];
    const top = document.querySelector('#desk > .dialog:last-child');
    if (top && top.scrollWidth > top.clientWidth + 1) faults.push('the dialog scrolls sideways');
    if (document.documentElement.scrollWidth > window.innerWidth + 1) faults.push('the page scrolls sideways');
    const boxes = [...document.querySelectorAll('#overlay .question button')];
    for (const el of [...(top ? top.querySelectorAll('button, [role=option], input, textarea') : []), ...boxes]) {
      const r = el.getBoundingClientRect();
      if (el.offsetParent !== null && r.height > 0 && r.height < 44) faults.push(el.outerHTML.slice(0, 80) + ' is ' + r.height + 'px high');
    }
    return faults;
  })()`);
  assert.deepEqual(faults, [], `phone layout at ${where}`);
}

// The message boxes the session answered by itself, as the page shows them
// after the fact: each read and closed with its button.
async function dismissMessages(page, hands) {
  const texts = [];
  for (;;) {
    const text = await page.evaluate(`document.querySelector('#overlay .message:not(.ending):not(.question) p')?.textContent`);
    if (text === undefined || text === null) return texts;
    texts.push(text);
    await hands.tap(await hands.centre(`document.querySelector('#overlay .message:not(.ending):not(.question) button')`));
  }
}

async function run(browser, url, size) {
  const page = await browser.newPage();
  const downloads = join(workDir, `downloads-${size.name}`);
  rmSync(downloads, { recursive: true, force: true });
  mkdirSync(downloads, { recursive: true });
  await page.send('Page.enable');
  await page.send('Network.enable');
  await page.send('Emulation.setDeviceMetricsOverride', {
    width: size.width, height: size.height, deviceScaleFactor: 1, mobile: size.touch,
  });
  if (size.touch) await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
  await browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.send('Page.navigate', { url: `${url}/` });
  await page.waitFor('Number(document.body.dataset.seq) >= 1');
  await settle(page);

  const hands = new Hands(page, size.touch);
  const sent = () => page.events.filter((e) => e.method === 'Network.webSocketFrameSent').map((e) => JSON.parse(e.params.response.payloadData));
  const snapshots = [{ after: sent().length, state: await page.evaluate('window.fulbexState()') }];
  const shotsTaken = new Set();
  const shot = async (name) => {
    if (!shotsDir) return;
    const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
    writeFileSync(join(shotsDir, `web-${size.name}-${name}.png`), Buffer.from(data, 'base64'));
  };
  const shown = [];
  // What the grower answered each box that waited: the button tapped, Enter
  // for the default, Escape for the last one (No), as on the desktop.
  const answered = [];
  let previous = snapshots[0].state;
  for (const step of steps) {
    if (previous.message) {
      const keyed = { escape: previous.message.buttons.at(-1), enter: previous.message.default };
      answered.push(keyed[step[0]] ?? step[1]);
    }
    try {
      await hands.perform(step);
      await settle(page);
      shown.push(...await dismissMessages(page, hands));
    } catch (e) {
      const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
      writeFileSync(join(workDir, `failed-${size.name}.png`), Buffer.from(data, 'base64'));
      console.error('sent so far:', JSON.stringify(sent()));
      throw new Error(`${size.name}: step ${JSON.stringify(step)}: ${e.message}`);
    }
    const state = await page.evaluate('window.fulbexState()');
    // Typed text goes to the session with the next command, as the desktop
    // hands it over when the edit is left.
    if (step[0] !== 'type') snapshots.push({ after: sent().length, state, step });
    previous = state;
    if (size.touch) await checkPhoneLayout(page, JSON.stringify(step));
    const name = state.message ? 'question' : isDiagnosisShot(step) ? 'diagnosis' : SHOTS[state.dialog];
    if (name && !shotsTaken.has(name)) {
      shotsTaken.add(name);
      await shot(name);
    }
  }
  const commands = sent();
  const lines = sessionLines(commands, size.name);
  assert.equal(lines.length, commands.length + 1, 'one state line for each command and one before them');
  for (const { after, state, step } of snapshots) {
    const expected = lines[after];
    assert.equal(state.dialog, expected.dialog, `dialog after ${JSON.stringify(step)}`);
    if (expected.dialog !== null) assert.deepEqual(state.controls, expected.controls, `controls after ${JSON.stringify(step)}`);
    assert.deepEqual(state.message, expected.message, `the box that waits after ${JSON.stringify(step)}`);
  }
  // Every box the grower was asked came with a step that answered it; any
  // other was answered by the session and shown after the fact.
  const asked = lines.filter((l) => l.message).map((l) => l.message.text);
  assert.deepEqual([...new Set(asked)], ['سجلت أعراضا لهذه الحالة. هل تريد ترك الحالة وحذف ما سجلته؟']);
  const answers = commands.filter((c) => c[0] === 'answer').map((c) => c[1]);
  assert.deepEqual(answers, answered, 'each answer as tapped or keyed');
  const messages = lines.flatMap((l) => l.events.filter((e) => 'message' in e && !l.message).map((e) => e.message));
  assert.deepEqual(shown, messages, 'the page shows each message box the session answered');
  // The page got the same lines from its own consultation.
  const received = page.events.filter((e) => e.method === 'Network.webSocketFrameReceived' && e.params.response.opcode === 1)
    .map((e) => JSON.parse(e.params.response.payloadData)).filter((m) => 'dialog' in m);
  assert.deepEqual(received.map((m) => m.controls), lines.map((m) => m.controls));

  const pdfs = readdirSync(downloads).filter((f) => f.endsWith('.pdf'));
  assert.equal(pdfs.length, 1, 'one programme downloaded');
  const text = execFileSync('pdftotext', ['-enc', 'UTF-8', join(downloads, pdfs[0]), '-']).toString().normalize('NFKC');
  for (const word of PDF_WORDS) assert.ok(text.includes(word), `the programme's PDF holds ${word}`);
  assert.equal(await page.evaluate('document.body.dataset.ended'), 'finished');
  console.log(`${size.name}: ${steps.length} steps, ${commands.length} commands, DOM equal to the session's state at every step, PDF checked`);
}

const server = await startServer(serverPath, ['--data', dataDir, '--today', TODAY]);
const browser = await Browser.launch();
let status = 0;
try {
  if (shotsDir) mkdirSync(shotsDir, { recursive: true });
  for (const size of SIZES) await run(browser, server.url, size);
} catch (e) {
  console.error(e);
  status = 1;
} finally {
  server.stop();
  await browser.close();
}
process.exit(status);
