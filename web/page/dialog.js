// Draws a dialog from its template and shows a state line's controls in it.
// Every text is set as text (textContent, value), never as markup.
// Wide screens place each control at its template rectangle (dialog units
// turned to pixels as the desktop does for its 8-point font); narrow ones flow
// the same elements into one column (style.css).

const UNIT_X = 7 / 4;
const UNIT_Y = 15 / 8;

// The context menus the session offers ("menu" command), by dialog and control.
export const CONTEXT_MENUS = { 149: { 1085: ['لماذا؟'], 1097: ['لماذا؟'] } };

function px(n, unit) {
  return `${Math.round(n * unit)}px`;
}

function place(el, c, parent) {
  el.style.left = px(c.x - (parent ? parent.x : 0), UNIT_X);
  el.style.top = px(c.y - (parent ? parent.y : 0), UNIT_Y);
  el.style.width = px(c.cx, UNIT_X);
  el.style.height = px(c.cy, UNIT_Y);
}

// The smallest group box around a control's centre: it holds the control in
// both layouts, so that a phone shows each group's lists under its caption.
function groupOf(c, groups) {
  const cxm = c.x + c.cx / 2;
  const cym = c.y + c.cy / 2;
  let best = null;
  for (const g of groups) {
    if (g === c) continue;
    const inside = cxm > g.x && cxm < g.x + g.cx && cym > g.y && cym < g.y + g.cy;
    if (inside && (!best || g.cx * g.cy < best.cx * best.cy)) best = g;
  }
  return best;
}

// Reading order, which a narrow screen shows as one column: rows of controls
// whose heights overlap, top to bottom; in a row, columns of controls whose
// widths overlap, right to left; in a column, top to bottom.
function readingOrder(controls) {
  const rows = [];
  for (const c of [...controls].sort((a, b) => a.y - b.y)) {
    const row = rows[rows.length - 1];
    if (row && c.y < row.bottom) {
      row.items.push(c);
      row.bottom = Math.max(row.bottom, c.y + c.cy);
    } else {
      rows.push({ items: [c], bottom: c.y + c.cy });
    }
  }
  return rows.flatMap(({ items }) => {
    const columns = [];
    for (const c of [...items].sort((a, b) => (b.x + b.cx) - (a.x + a.cx))) {
      const column = columns.find((k) => c.x < k.right && c.x + c.cx > k.left);
      if (column) {
        column.items.push(c);
        column.left = Math.min(column.left, c.x);
        column.right = Math.max(column.right, c.x + c.cx);
      } else {
        columns.push({ items: [c], left: c.x, right: c.x + c.cx });
      }
    }
    return columns.flatMap((k) => k.items.sort((a, b) => a.y - b.y));
  });
}

function makeControl(c) {
  let el;
  switch (c.kind) {
    case 'button':
      el = document.createElement('button');
      el.type = 'button';
      el.textContent = c.texts[0] || '';
      if (c.flags.has('default')) el.classList.add('default');
      if (c.keys.shortcut) el.dataset.shortcut = c.keys.shortcut;
      break;
    case 'radio':
    case 'check': {
      el = document.createElement('label');
      const input = document.createElement('input');
      input.type = c.kind === 'radio' ? 'radio' : 'checkbox';
      el.append(input, document.createTextNode(c.texts[0] || ''));
      break;
    }
    case 'group': {
      el = document.createElement('div');
      el.setAttribute('role', 'group');
      const caption = document.createElement('span');
      caption.className = 'caption';
      caption.textContent = c.texts[0] || '';
      if (caption.textContent) el.setAttribute('aria-label', caption.textContent);
      else el.classList.add('bare');
      el.append(caption);
      break;
    }
    case 'static':
      el = document.createElement('div');
      el.textContent = c.texts[0] || '';
      break;
    case 'edit':
      el = document.createElement(c.flags.has('multiline') ? 'textarea' : 'input');
      if (c.flags.has('readonly')) el.readOnly = true;
      el.dir = 'rtl';
      break;
    case 'datetime':
      el = document.createElement('input');
      el.type = 'text';
      el.disabled = true;
      break;
    case 'listbox':
      el = document.createElement('ul');
      el.setAttribute('role', 'listbox');
      el.tabIndex = 0;
      break;
    case 'grid': {
      el = document.createElement('div');
      el.className = 'grid';
      el.append(document.createElement('table'));
      el.dataset.fixed = c.keys.fixedrows || '1';
      break;
    }
    case 'browser':
      el = document.createElement('div');
      el.className = 'browser';
      break;
    case 'image':
      el = document.createElement('img');
      el.alt = '';
      if (c.keys.picture) el.src = `/${c.keys.picture.split('/').map(encodeURIComponent).join('/')}`;
      break;
    default:
      el = document.createElement('div');
  }
  el.classList.add(`k-${c.kind}`);
  if (c.id !== -1 && c.kind !== 'group' && c.kind !== 'static' && c.kind !== 'image') {
    el.dataset.id = String(c.id);
    el.dataset.kind = c.kind;
  }
  if (c.flags.has('hidden')) el.hidden = true;
  if (c.flags.has('disabled') && 'disabled' in el) el.disabled = true;
  return el;
}

// The dialog's element: a window with its caption bar and a body of controls.
export function buildDialog(tmpl) {
  const win = document.createElement('section');
  win.className = 'dialog';
  win.dataset.dialog = String(tmpl.id);
  win.setAttribute('role', 'dialog');
  win.tabIndex = -1;
  win.setAttribute('aria-label', tmpl.caption);
  const bar = document.createElement('header');
  const title = document.createElement('h1');
  title.textContent = tmpl.caption;
  bar.append(title);
  if (tmpl.style.has('sysmenu')) {
    const close = document.createElement('button');
    close.type = 'button';
    close.className = 'close';
    close.setAttribute('aria-label', 'إغلاق');
    close.textContent = '×';
    bar.append(close);
  }
  if (!tmpl.style.has('caption')) bar.classList.add('no-caption');
  const body = document.createElement('div');
  body.className = 'body';
  body.style.width = px(tmpl.cx, UNIT_X);
  body.style.height = px(tmpl.cy, UNIT_Y);
  win.append(bar, body);

  const groups = tmpl.controls.filter((c) => c.kind === 'group');
  const children = new Map([[null, []]]);
  for (const g of groups) children.set(g, []);
  for (const c of tmpl.controls) children.get(groupOf(c, groups)).push(c);
  const add = (holder, parent) => {
    for (const c of readingOrder(children.get(parent))) {
      const el = makeControl(c);
      place(el, c, parent);
      if (c.kind === 'image') el.classList.add('backdrop');
      const i = tmpl.controls.indexOf(c);
      el.dataset.tab = String(i);
      holder.append(el);
      if (c.kind === 'group') add(el, c);
    }
  };
  add(body, null);
  return win;
}

function showList(el, s) {
  const items = s.items || [];
  const old = [...el.children].map((li) => li.textContent);
  if (old.length !== items.length || old.some((t, i) => t !== items[i])) {
    el.replaceChildren(...items.map((text) => {
      const li = document.createElement('li');
      li.setAttribute('role', 'option');
      li.textContent = text;
      return li;
    }));
  }
  let selectedEl = null;
  for (const li of el.children) {
    const on = s.selected !== null && li.textContent === s.selected && !selectedEl;
    li.setAttribute('aria-selected', on ? 'true' : 'false');
    if (on) selectedEl = li;
  }
  el.setAttribute('aria-disabled', s.enabled === false ? 'true' : 'false');
  // Within the list only: the page itself must not move under the grower's finger.
  if (selectedEl) {
    const lr = el.getBoundingClientRect();
    const ir = selectedEl.getBoundingClientRect();
    if (ir.top < lr.top) el.scrollTop -= lr.top - ir.top;
    else if (ir.bottom > lr.bottom) el.scrollTop += ir.bottom - lr.bottom;
  }
}

function showGrid(el, s) {
  const table = el.querySelector('table');
  const fixed = Number(el.dataset.fixed || 1);
  table.replaceChildren(...(s.rows || []).map((cells, r) => {
    const tr = document.createElement('tr');
    if (r === s.current) tr.classList.add('current');
    tr.append(...cells.map((text) => {
      const td = document.createElement(r < fixed ? 'th' : 'td');
      td.textContent = text;
      return td;
    }));
    return tr;
  }));
}

function showBrowser(el, s, pictures) {
  const location = s.location || '';
  if (el.dataset.location === location && location !== '/1.htm') return;
  el.dataset.location = location;
  el.replaceChildren();
  if (location === '/1.htm') {
    for (const name of pictures) {
      const img = document.createElement('img');
      img.alt = name;
      img.src = `/image/${encodeURIComponent(name)}`;
      el.append(img);
    }
  } else if (location.startsWith('/help/')) {
    const frame = document.createElement('iframe');
    frame.setAttribute('sandbox', '');
    frame.title = 'مساعدة';
    const hash = location.indexOf('#');
    const path = hash < 0 ? location : location.slice(0, hash);
    frame.src = path.split('/').map(encodeURIComponent).join('/') + (hash < 0 ? '' : location.slice(hash));
    el.append(frame);
  }
}

// Shows one state line's controls in a drawn dialog.
export function showState(win, controls, pictures) {
  for (const [id, s] of Object.entries(controls)) {
    const el = win.querySelector(`[data-id="${id}"]`);
    if (!el) continue;
    el.hidden = s.visible === false;
    switch (el.dataset.kind) {
      case 'listbox': showList(el, s); break;
      case 'button': el.disabled = s.enabled === false; break;
      case 'radio':
      case 'check': {
        const input = el.querySelector('input');
        input.disabled = s.enabled === false;
        input.checked = !!s.checked;
        break;
      }
      case 'edit':
        if (document.activeElement !== el || el.value !== s.text) el.value = s.text ?? '';
        el.disabled = s.enabled === false;
        break;
      case 'grid': showGrid(el, s); break;
      case 'browser': showBrowser(el, s, pictures); break;
      default: break;
    }
  }
}
