// The consultation in the browser: one WebSocket to the server, one session
// behind it. Each command waits for the state line that answers it; the page
// draws the dialogs that are open and shows the waiting one's state. Every
// message box waits for the grower's own answer, as on the desktop.
import { parseTemplate } from './template.js';
import { buildDialog, showState, CONTEXT_MENUS } from './dialog.js';
import { readControls } from './state.js';

const ENDINGS = {
  finished: 'انتهت الاستشارة.',
  idle: 'انتهت الاستشارة لطول الانتظار.',
  fault: 'توقفت الاستشارة بسبب خطأ.',
  hung: 'توقفت الاستشارة لأنها لم تستجب.',
  refused: 'رفض الخادم الاتصال.',
  busy: 'الخادم مشغول باستشارات كثيرة، حاول بعد قليل.',
};
const LONG_PRESS_MS = 550;
const DOUBLE_TAP_MS = 400;

const desk = document.getElementById('desk');
const overlay = document.getElementById('overlay');
const templates = new Map();
const open = [];          // [{ id, win }], innermost last
let waiting = null;       // the dialog the session waits on
let pictures = [];
let queue = [];
let inFlight = true;      // until the first state line has come
let ended = false;
let socket;

async function template(id) {
  if (!templates.has(id)) {
    templates.set(id, fetch(`/dialogs/${id}`).then((r) => {
      if (!r.ok) throw new Error(`no template ${id}`);
      return r.text();
    }).then(parseTemplate));
  }
  return templates.get(id);
}

function setBusy() {
  document.body.dataset.busy = inFlight || queue.length ? '1' : '0';
}

function send(command) {
  if (ended) return;
  queue.push(command);
  pump();
}

function pump() {
  if (!inFlight && queue.length && socket.readyState === WebSocket.OPEN) {
    inFlight = true;
    socket.send(JSON.stringify(queue.shift()));
  }
  setBusy();
}

// --- in-page boxes: messages, the context menu, the end -------------------

// A box of the page's own over the dialogs: its buttons in the order given,
// the one at focusAt focused and drawn as the default, Escape pressing the one
// at escapeAt where there is one.
function box(caption, text, buttons, focusAt = 0, escapeAt = -1) {
  const win = document.createElement('section');
  win.className = 'dialog message';
  win.setAttribute('role', 'alertdialog');
  const bar = document.createElement('header');
  const h = document.createElement('h1');
  h.textContent = caption || 'فولبكس';
  bar.append(h);
  const body = document.createElement('div');
  body.className = 'body';
  const p = document.createElement('p');
  p.textContent = text;
  const row = document.createElement('div');
  row.className = 'buttons';
  for (const [label, action] of buttons) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.addEventListener('click', () => { win.remove(); action(); });
    row.append(b);
  }
  const target = row.children[focusAt] || row.firstChild;
  target.classList.add('default');
  // The keyboard stays in the box while it is up: Tab goes round its buttons,
  // Enter presses the focused one.
  win.addEventListener('keydown', (e) => {
    if (e.key === 'Tab') {
      const all = [...row.children];
      const at = all.indexOf(document.activeElement);
      all[(at + (e.shiftKey ? all.length - 1 : 1)) % all.length].focus();
      e.preventDefault();
    } else if (e.key === 'Enter' && row.contains(document.activeElement)) {
      e.preventDefault();
      e.stopPropagation();
      document.activeElement.click();
    } else if (e.key === 'Escape' && row.children[escapeAt]) {
      e.preventDefault();
      e.stopPropagation();
      row.children[escapeAt].click();
    }
  });
  body.append(p, row);
  win.append(bar, body);
  overlay.append(win);
  overlay.hidden = false;
  target.focus();
  return win;
}

// Boxes the session answered by itself (before the page could ask for them),
// shown after the fact one at a time.
const messages = [];
function showNextMessage() {
  if (!messages.length || overlay.querySelector('.message')) return;
  const { caption, text } = messages.shift();
  box(caption, text, [['موافق', () => { overlay.hidden = !overlay.children.length; showNextMessage(); }]], 0, 0);
}

// The box the session waits on, with its own buttons and default; the
// grower's choice is the answer. On the desktop Escape is No, or the only button.
function ask(message) {
  overlay.querySelector('.question')?.remove();
  const answer = (label) => () => {
    overlay.hidden = !overlay.children.length;
    send(['answer', label]);
  };
  const win = box(message.caption, message.text, message.buttons.map((label) => [label, answer(label)]),
                  Math.max(0, message.buttons.indexOf(message.default)), message.buttons.length - 1);
  win.classList.add('question');
}

function openMenu(x, y, entries, onChoose) {
  closeMenu();
  const menu = document.createElement('ul');
  menu.className = 'menu';
  menu.setAttribute('role', 'menu');
  for (const entry of entries) {
    const li = document.createElement('li');
    li.setAttribute('role', 'menuitem');
    li.tabIndex = 0;
    li.textContent = entry;
    li.addEventListener('click', (e) => { e.stopPropagation(); closeMenu(); onChoose(entry); });
    li.addEventListener('keydown', (e) => { if (e.key === 'Enter') li.click(); });
    menu.append(li);
  }
  menu.style.left = `${Math.max(0, Math.min(x, window.innerWidth - 160))}px`;
  menu.style.top = `${Math.max(0, Math.min(y, window.innerHeight - 60))}px`;
  document.body.append(menu);
  menu.firstChild.focus();
}

function closeMenu() {
  document.querySelectorAll('.menu').forEach((m) => m.remove());
}

function end(reason) {
  if (ended) return;
  ended = true;
  queue = [];
  inFlight = false;
  setBusy();
  document.body.dataset.ended = reason;
  box('فولبكس', ENDINGS[reason] || ENDINGS.finished,
      [['استشارة جديدة', () => window.location.reload()]]).classList.add('ending');
}

// --- state lines -------------------------------------------------------------

async function onState(state) {
  const events = state.events || [];
  // The last message event of a line where a box waits is that box's.
  const waitingBox = state.message ? events.map((e) => 'message' in e).lastIndexOf(true) : -1;
  for (const [n, event] of events.entries()) {
    if ('opened' in event) {
      const tmpl = await template(event.opened);
      const win = buildDialog(tmpl);
      wire(win, tmpl);
      open.push({ id: event.opened, win });
      desk.append(win);
    } else if ('closed' in event) {
      const i = open.map((d) => d.id).lastIndexOf(event.closed);
      if (i >= 0) open.splice(i, 1)[0].win.remove();
    } else if ('message' in event && n !== waitingBox) {
      messages.push({ caption: event.caption, text: event.message });
    }
  }
  waiting = state.dialog;
  const top = open.length ? open[open.length - 1] : null;
  for (const d of open) d.win.classList.toggle('inactive', d !== top);
  if (top && top.id === state.dialog) {
    showState(top.win, state.controls || {}, pictures);
    desk.dataset.dialog = String(state.dialog);
  }
  if (state.message) ask(state.message);
  if (top) focusInto(top.win);
  inFlight = false;
  document.body.dataset.seq = String(Number(document.body.dataset.seq || 0) + 1);
  showNextMessage();
  if (state.dialog === null) end('finished');
  pump();
}

// The keyboard works on the dialog that waits: when focus is elsewhere, it
// goes to the dialog's first control in tab order that takes it.
function focusInto(win) {
  if (win.contains(document.activeElement) || !overlay.hidden) return;
  const candidates = [...win.querySelectorAll('[data-id]')]
    .filter((el) => !el.disabled && !el.hidden && el.offsetParent !== null && el.dataset.kind !== 'browser')
    .sort((a, b) => Number(a.dataset.tab) - Number(b.dataset.tab));
  const first = candidates[0];
  if (first) first.focus({ preventScroll: true });
  else win.focus({ preventScroll: true });
}

function download(bytes) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/pdf' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = 'برنامج-العلاج.pdf';
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// Messages are handled one after the other, in the order they came.
let chain = Promise.resolve();
function onMessage(event) {
  chain = chain.then(async () => {
    if (typeof event.data !== 'string') {
      download(await event.data.arrayBuffer());
      return;
    }
    const message = JSON.parse(event.data);
    if ('pictures' in message) pictures = message.pictures;
    else if ('ended' in message) end(message.ended);
    else await onState(message);
  }).catch((e) => { console.error(e); end('fault'); });
}

// --- the grower's input --------------------------------------------------------

function idOf(el) {
  return Number(el.dataset.id);
}

// The edit's text goes to the session before anything else is done.
function flushEdit(win) {
  const el = document.activeElement;
  if (el && win.contains(el) && el.dataset.kind === 'edit' && !el.readOnly && el.dataset.sent !== el.value) {
    el.dataset.sent = el.value;
    send(['type', idOf(el), el.value]);
  }
}

// A box over the dialogs takes the input until it is answered.
function isActive(win) {
  return !ended && overlay.hidden && !win.classList.contains('inactive') && open.length && open[open.length - 1].win === win;
}

// A click on an item is the session's "select" even when the item is selected
// already: the screen refills what depends on it, as a click does on the desktop.
function selectItem(list, li) {
  for (const other of list.children) other.setAttribute('aria-selected', 'false');
  li.setAttribute('aria-selected', 'true');
  send(['select', idOf(list), li.textContent]);
}

function wire(win, tmpl) {
  const menus = CONTEXT_MENUS[tmpl.id] || {};
  win.addEventListener('click', (e) => {
    if (!isActive(win)) return;
    const close = e.target.closest('button.close');
    if (close) { flushEdit(win); send(['close']); return; }
    const button = e.target.closest('[data-kind=button]');
    if (button && !button.disabled) {
      flushEdit(win);
      send(button.dataset.shortcut === 'Ctrl+P' ? ['print'] : ['click', idOf(button)]);
      return;
    }
    const toggle = e.target.closest('[data-kind=radio],[data-kind=check]');
    if (toggle && e.target.tagName === 'INPUT') {
      e.preventDefault();
      flushEdit(win);
      send(['click', idOf(toggle)]);
      return;
    }
    const row = e.target.closest('tr');
    const grid = e.target.closest('[data-kind=grid]');
    if (row && grid) {
      const n = [...grid.querySelectorAll('tr')].indexOf(row);
      if (n >= Number(grid.dataset.fixed)) send(['row', idOf(grid), n]);
    }
  });

  // Lists: a click (a tap) selects, a double click (a double tap) double-clicks,
  // a right click (a long press) opens the list's menu where it has one.
  let lastTap = { li: null, time: 0 };
  // A touch is followed by the mouse events a browser makes of it: those are not input.
  let lastTouch = -1e9;
  const afterTouch = () => performance.now() - lastTouch < 800;
  let press = null;
  const optionAt = (e) => {
    const li = e.target.closest('[role=option]');
    const list = li && li.closest('[data-kind=listbox]');
    return list && list.getAttribute('aria-disabled') !== 'true' ? { li, list } : null;
  };
  const menuFor = (list, x, y) => {
    const entries = menus[list.dataset.id];
    if (entries) openMenu(x, y, entries, (entry) => send(['menu', idOf(list), entry]));
  };
  win.addEventListener('pointerdown', (e) => {
    if (e.pointerType !== 'mouse') lastTouch = performance.now();
    const hit = isActive(win) && e.pointerType !== 'mouse' && optionAt(e);
    if (!hit) return;
    press = { ...hit, x: e.clientX, y: e.clientY, fired: false };
    press.timer = setTimeout(() => {
      press.fired = true;
      if (hit.li.getAttribute('aria-selected') !== 'true') selectItem(hit.list, hit.li);
      menuFor(hit.list, press.x, press.y);
    }, LONG_PRESS_MS);
  });
  const cancelPress = () => { if (press) clearTimeout(press.timer); };
  win.addEventListener('pointermove', (e) => {
    if (press && Math.hypot(e.clientX - press.x, e.clientY - press.y) > 10) cancelPress();
  });
  win.addEventListener('pointercancel', cancelPress);
  win.addEventListener('pointerup', (e) => {
    if (!press || e.pointerType === 'mouse') return;
    lastTouch = performance.now();
    cancelPress();
    const { li, list, fired } = press;
    press = null;
    e.preventDefault();
    if (fired || !isActive(win)) return;
    const now = performance.now();
    if (lastTap.li === li && now - lastTap.time < DOUBLE_TAP_MS) {
      lastTap = { li: null, time: 0 };
      li.setAttribute('aria-selected', 'true');
      send(['dblclk', idOf(list), li.textContent]);
    } else {
      lastTap = { li, time: now };
      flushEdit(win);
      selectItem(list, li);
    }
  });
  win.addEventListener('mousedown', (e) => {
    // The second press of a double click is the double click's, not a selection.
    const hit = isActive(win) && e.button === 0 && e.detail < 2 && !afterTouch() && optionAt(e);
    if (!hit) return;
    flushEdit(win);
    selectItem(hit.list, hit.li);
  });
  win.addEventListener('dblclick', (e) => {
    const hit = isActive(win) && !afterTouch() && optionAt(e);
    if (hit) send(['dblclk', idOf(hit.list), hit.li.textContent]);
  });
  win.addEventListener('contextmenu', (e) => {
    e.preventDefault();
    const hit = isActive(win) && optionAt(e);
    if (!hit || afterTouch()) return;
    if (hit.li.getAttribute('aria-selected') !== 'true') selectItem(hit.list, hit.li);
    menuFor(hit.list, e.clientX, e.clientY);
  });
  // Keyboard on a list: arrows move the selection, Enter is the dialog's Enter,
  // the menu key (or Shift+F10) opens the list's menu.
  win.addEventListener('keydown', (e) => {
    if (!isActive(win)) return;
    const list = e.target.closest && e.target.closest('[data-kind=listbox]');
    if (list && (e.key === 'ArrowDown' || e.key === 'ArrowUp')) {
      const items = [...list.children];
      const i = items.findIndex((li) => li.getAttribute('aria-selected') === 'true');
      const next = items[Math.max(0, Math.min(items.length - 1, i + (e.key === 'ArrowDown' ? 1 : -1)))];
      if (next) selectItem(list, next);
      e.preventDefault();
      return;
    }
    if (list && (e.key === 'ContextMenu' || (e.key === 'F10' && e.shiftKey))) {
      const r = list.getBoundingClientRect();
      menuFor(list, r.left, r.top);
      e.preventDefault();
    }
  });
  win.addEventListener('change', (e) => {
    const el = e.target;
    if (isActive(win) && el.dataset.kind === 'edit' && !el.readOnly && el.dataset.sent !== el.value) {
      el.dataset.sent = el.value;
      send(['type', idOf(el), el.value]);
    }
  });
}

document.addEventListener('keydown', (e) => {
  const top = open.length ? open[open.length - 1].win : null;
  if (document.querySelector('.menu')) {
    if (e.key === 'Escape') { closeMenu(); e.preventDefault(); }
    return;
  }
  if (!top || !isActive(top) || !overlay.hidden) return;
  if (e.key === 'Escape') {
    e.preventDefault();
    flushEdit(top);
    send(['escape']);
  } else if (e.key === 'Enter' && !(e.target.tagName === 'TEXTAREA') && !(e.target.tagName === 'BUTTON')) {
    e.preventDefault();
    flushEdit(top);
    send(['enter']);
  } else if (e.key === 'p' && e.ctrlKey && top.querySelector('[data-shortcut="Ctrl+P"]')) {
    e.preventDefault();
    const b = top.querySelector('[data-shortcut="Ctrl+P"]');
    if (!b.disabled) send(['print']);
  }
});
document.addEventListener('pointerdown', (e) => {
  if (!e.target.closest('.menu')) closeMenu();
});

// For checks and tests: the waiting dialog's controls as the page shows them,
// and the message box that waits over it, in the shape of the state line.
window.fulbexState = () => {
  const top = open.length ? open[open.length - 1] : null;
  const state = { dialog: waiting, controls: top && top.id === waiting ? readControls(top.win) : {} };
  const question = overlay.querySelector('.question');
  if (question) {
    const buttons = [...question.querySelectorAll('button')];
    state.message = {
      text: question.querySelector('p').textContent,
      caption: question.querySelector('h1').textContent,
      buttons: buttons.map((b) => b.textContent),
      default: question.querySelector('button.default').textContent,
    };
  }
  return state;
};

const scheme = window.location.protocol === 'https:' ? 'wss:' : 'ws:';
socket = new WebSocket(`${scheme}//${window.location.host}/session`);
socket.binaryType = 'blob';
socket.addEventListener('message', onMessage);
send(['boxes', 'ask']);
socket.addEventListener('open', pump);
socket.addEventListener('close', () => { chain = chain.then(() => end('finished')); });
setBusy();
