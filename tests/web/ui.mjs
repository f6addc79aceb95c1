// A grower's hands on the page: each session command done as mouse, touch or
// keyboard input through the browser, never by calling the page's code.
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export class Hands {
  constructor(page, touch) {
    this.page = page;
    this.touch = touch;
  }

  // The centre of the element the expression finds (scrolled into view).
  async centre(expression) {
    const box = await this.page.waitFor(`(() => {
      const el = ${expression};
      if (!el) return null;
      el.scrollIntoView({ block: 'center', inline: 'nearest' });
      const r = el.getBoundingClientRect();
      return r.width > 0 && r.height > 0 ? { x: r.left + r.width / 2, y: r.top + r.height / 2 } : null;
    })()`);
    return box;
  }

  async tap({ x, y }, holdMs = 0) {
    if (this.touch) {
      const points = [{ x, y, id: 1 }];
      await this.page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points });
      if (holdMs) await sleep(holdMs);
      await this.page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    } else {
      for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased']) {
        await this.page.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
      }
    }
  }

  async doubleTap(point) {
    if (this.touch) {
      await this.tap(point);
      await sleep(80);
      await this.tap(point);
      return;
    }
    for (const clickCount of [1, 2]) {
      await this.page.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...point, button: 'left', clickCount });
      await this.page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...point, button: 'left', clickCount });
    }
  }

  async contextMenu(point) {
    if (this.touch) {
      await this.tap(point, 800);
      return;
    }
    await this.page.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...point, button: 'right', clickCount: 1 });
    await this.page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...point, button: 'right', clickCount: 1 });
  }

  async key(key, code, keyCode, modifiers = 0) {
    for (const type of ['keyDown', 'keyUp']) {
      await this.page.send('Input.dispatchKeyEvent', {
        type, key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode, modifiers,
      });
    }
  }

  // One session command, as input.
  async perform(command) {
    const top = 'document.querySelector("#desk > .dialog:last-child")';
    const control = (id) => `${top}.querySelector('[data-id="${id}"]')`;
    const item = (id, text) => `[...${control(id)}.querySelectorAll('[role=option]')].find((li) => li.textContent === ${JSON.stringify(text)})`;
    const [name, id, text] = command;
    switch (name) {
      case 'click': return this.tap(await this.centre(control(id)));
      case 'select': return this.tap(await this.centre(item(id, text)));
      case 'dblclk': return this.doubleTap(await this.centre(item(id, text)));
      case 'row': return this.tap(await this.centre(`${control(id)}.querySelectorAll('tr')[${text}]`));
      case 'type': {
        await this.tap(await this.centre(control(id)));
        await this.page.evaluate(`${control(id)}.select()`);
        await this.page.send('Input.insertText', { text });
        return undefined;
      }
      case 'menu': {
        await this.contextMenu(await this.centre(`${control(id)}.querySelector('[aria-selected=true]')`));
        return this.tap(await this.centre(`[...document.querySelectorAll('.menu [role=menuitem]')].find((li) => li.textContent === ${JSON.stringify(text)})`));
      }
      case 'print': return this.tap(await this.centre(`${top}.querySelector('[data-shortcut="Ctrl+P"]')`));
      case 'escape': return this.key('Escape', 'Escape', 27);
      case 'enter': return this.key('Enter', 'Enter', 13);
      case 'close': return this.tap(await this.centre(`${top}.querySelector('header .close')`));
      case 'answer': return this.tap(await this.centre(`[...document.querySelectorAll('#overlay .question button')].find((b) => b.textContent === ${JSON.stringify(id)})`));
      default: throw new Error(`no input for ${name}`);
    }
  }
}
