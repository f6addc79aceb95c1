// Reads a dialog template (the text of res/dialogs/*.dlg) into
// { id, cx, cy, caption, style: Set, controls: [{ kind, id, x, y, cx, cy,
//   texts: [], flags: Set, keys: {} }] }.

function tokenize(line) {
  const tokens = [];
  let i = 0;
  while (i < line.length) {
    if (/\s/.test(line[i])) { i++; continue; }
    let text = '';
    let leading = false;
    while (i < line.length && !/\s/.test(line[i])) {
      if (line[i] !== '"') { text += line[i++]; continue; }
      if (text === '') leading = true;
      i++;
      while (i < line.length && line[i] !== '"') {
        if (line[i] === '\\' && i + 1 < line.length) {
          const c = line[i + 1];
          text += c === 'n' ? '\n' : c === 't' ? '\t' : c;
          i += 2;
        } else {
          text += line[i++];
        }
      }
      i++;
    }
    tokens.push({ text, leading });
  }
  return tokens;
}

export function parseTemplate(source) {
  const dialog = { id: 0, cx: 0, cy: 0, caption: '', style: new Set(), controls: [] };
  for (const raw of source.split('\n')) {
    const line = raw.trim();
    if (line === '' || line.startsWith('#')) continue;
    const t = tokenize(line);
    const word = t[0].text;
    if (word === 'dialog') dialog.id = Number(t[1].text);
    else if (word === 'size') { dialog.cx = Number(t[1].text); dialog.cy = Number(t[2].text); }
    else if (word === 'caption') dialog.caption = t[1] ? t[1].text : '';
    else if (word === 'style') t.slice(1).forEach((s) => dialog.style.add(s.text));
    else if (word === 'control') {
      const [kind, id, x, y, cx, cy] = t.slice(1, 7).map((s) => s.text);
      const control = {
        kind, id: Number(id), x: Number(x), y: Number(y), cx: Number(cx), cy: Number(cy),
        texts: [], flags: new Set(), keys: {},
      };
      for (const f of t.slice(7)) {
        const eq = f.text.indexOf('=');
        if (f.leading) control.texts.push(f.text);
        else if (eq > 0) control.keys[f.text.slice(0, eq)] = f.text.slice(eq + 1);
        else control.flags.add(f.text);
      }
      dialog.controls.push(control);
    }
  }
  return dialog;
}
