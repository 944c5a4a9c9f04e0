// The page's input: keys, the mouse and touch, handed to the program as the
// backend's calls (web_backend.cpp translates keys; see web_keys.cpp). Any of
// them may start the sound (a page's audio waits for the user's first key or
// click) and wakes a program waiting for input.
/* global Module, stringToUTF8, KelmoryDisplay, KelmorySleep, KelmorySound */
/* exported KelmoryInput */

const KelmoryInput = (() => {
  const LongPressMs = 500;

  class Input {
    constructor() {
      this.touch = null;  // {id, timer, long, x, y}: the finger that plays
      window.addEventListener('keydown', (event) => this.keyDown(event));
      for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel']) {
        window.addEventListener(type, (event) => this.pointerEvent(event), {passive: false});
      }
      window.addEventListener('contextmenu', (event) => event.preventDefault());
    }

    static running() {
      return KelmoryDisplay.showing() && typeof Module._kelmory_pointer === 'function';
    }

    static sendPointer(x, y, buttons) {
      Module._kelmory_pointer(x, y, buttons);
      KelmorySleep.wakeProgram();
    }

    keyDown(event) {
      if (!Input.running()) return;
      KelmorySound.start();
      const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                        (event.metaKey ? 8 : 0) | (event.repeat ? 16 : 0);
      stringToUTF8(event.code, Module._kelmory_key_text(0), 64);
      stringToUTF8(event.key, Module._kelmory_key_text(1), 64);
      const browserKeeps = Module._kelmory_key_down(modifiers);
      if (!browserKeeps) event.preventDefault();
      KelmorySleep.wakeProgram();
    }

    // The mouse: the DOM's button bits are the mouse driver's (1 left, 2 right,
    // 4 middle). Touch: a tap is a left click; a press held for half a second is
    // a right click, made as the half second ends (so that the game never sees
    // a button held on while the finger rests).
    pointerEvent(event) {
      if (!Input.running()) return;
      const [x, y] = KelmoryDisplay.logical(event);
      if (event.pointerType !== 'touch') {
        if (event.type === 'pointerdown') KelmorySound.start();
        Input.sendPointer(x, y, event.buttons & 7);
        return;
      }
      event.preventDefault();
      if (event.type === 'pointerdown') {
        if (this.touch !== null) return;  // one finger plays
        KelmorySound.start();
        const press = {id: event.pointerId, long: false, timer: null, x, y};
        press.timer = setTimeout(() => this.longPress(press), LongPressMs);
        this.touch = press;
        Input.sendPointer(x, y, 0);
        return;
      }
      const touch = this.touch;
      if (touch === null || event.pointerId !== touch.id) return;
      touch.x = x;
      touch.y = y;
      if (event.type === 'pointermove') {
        Input.sendPointer(x, y, 0);
        return;
      }
      clearTimeout(touch.timer);
      if (!touch.long && event.type === 'pointerup') {
        Input.sendPointer(x, y, 1);
        Input.sendPointer(x, y, 0);
      }
      this.touch = null;
    }

    longPress(press) {
      press.long = true;
      Input.sendPointer(press.x, press.y, 2);
      Input.sendPointer(press.x, press.y, 0);
    }
  }

  return new Input();
})();
