// The page's gamepads: the Gamepad API's pads with the standard mapping,
// handed to the program as the backend's pad facts (web_backend.cpp; what
// the game makes of them is the mapping in pad_mapping.h). A page is told
// of a pad only when it connects; its state is read by polling, here once
// a frame and only while a pad is connected: with none, nothing of this
// runs.
/* global Module, KelmoryDisplay, KelmorySleep */
/* exported KelmoryGamepads */

const KelmoryGamepads = (() => {
  // The standard mapping's buttons the game answers to, by the program's
  // PadButton: South, East, Start, then the d-pad's up, down, left and
  // right.
  const Buttons = [0, 1, 9, 12, 13, 14, 15];

  class Gamepads {
    constructor() {
      this.held = new Map();  // a pad's index -> {buttons (bits), x, y}
      this.frame = null;      // the next poll's animation frame
      window.addEventListener('gamepadconnected', () => this.watch());
      window.addEventListener('gamepaddisconnected', () => this.watch());
    }

    static running() {
      return KelmoryDisplay.showing() && typeof Module._kelmory_pad_button === 'function';
    }

    static pads() {
      if (typeof navigator.getGamepads !== 'function') return [];
      return Array.from(navigator.getGamepads())
          .filter((pad) => pad && pad.connected && pad.mapping === 'standard');
    }

    watch() {
      if (this.frame === null) this.frame = requestAnimationFrame(() => this.poll());
    }

    poll() {
      this.frame = null;
      const pads = Gamepads.pads();
      let changed = false;
      const seen = new Set();
      for (const pad of pads) {
        seen.add(pad.index);
        let buttons = 0;
        Buttons.forEach((index, button) => {
          if (pad.buttons[index] && pad.buttons[index].pressed) buttons |= 1 << button;
        });
        // The left stick, as the program takes axes: -32768..32767.
        const x = Math.round((pad.axes[0] || 0) * 32767), y = Math.round((pad.axes[1] || 0) * 32767);
        const was = this.held.get(pad.index) || {buttons: 0, x: 0, y: 0};
        if (Gamepads.running()) {
          for (let b = 0; b < Buttons.length; ++b) {
            if (((was.buttons ^ buttons) >> b & 1) !== 0) {
              Module._kelmory_pad_button(pad.index, b, (buttons >> b) & 1);
              changed = true;
            }
          }
          if (x !== was.x || y !== was.y) {
            Module._kelmory_pad_stick(pad.index, x, y);
            changed = true;
          }
          this.held.set(pad.index, {buttons, x, y});
        }
      }
      for (const index of this.held.keys()) {
        if (seen.has(index)) continue;
        this.held.delete(index);
        if (Gamepads.running()) Module._kelmory_pad_removed(index);
        changed = true;
      }
      if (changed) KelmorySleep.wakeProgram();
      if (pads.length > 0) this.watch();
    }
  }

  return new Gamepads();
})();
