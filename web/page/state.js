// The state of a drawn dialog read back from its elements, in the shape of the
// session's state line ("controls"): what the grower sees is what the session has.

export function readControls(root) {
  const controls = {};
  for (const el of root.querySelectorAll('[data-id]')) {
    const id = el.dataset.id;
    let value;
    switch (el.dataset.kind) {
      case 'listbox': {
        const items = [...el.querySelectorAll('[role=option]')].map((li) => li.textContent);
        const sel = el.querySelector('[role=option][aria-selected=true]');
        value = { items, selected: sel ? sel.textContent : null,
                  enabled: el.getAttribute('aria-disabled') !== 'true' };
        break;
      }
      case 'button':
        value = { enabled: !el.disabled };
        break;
      case 'radio':
      case 'check': {
        const input = el.querySelector('input');
        value = { enabled: !input.disabled, checked: input.checked };
        break;
      }
      case 'edit':
        value = { text: el.value, enabled: !el.disabled };
        break;
      case 'grid': {
        const rows = [...el.querySelectorAll('tr')].map(
          (tr) => [...tr.children].map((td) => td.textContent));
        const current = [...el.querySelectorAll('tr')].findIndex((tr) => tr.classList.contains('current'));
        value = { rows, current };
        break;
      }
      case 'browser':
        value = { location: el.dataset.location || '' };
        break;
      default:
        continue;
    }
    if (el.hidden || el.closest('[hidden]')) value = { ...value, visible: false };
    controls[id] = value;
  }
  return controls;
}
