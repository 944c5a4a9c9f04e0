// The program's sleep in the page: the backend's waits suspend the program
// (Asyncify) into a timer here, and a program waiting for input is woken at
// once by a key, a button or the pointer (input.js), a resize or the page
// being shown or hidden. A program that waits for input alone sleeps with
// no timer at all: the page then wakes only for those.
/* exported KelmorySleep */

const KelmorySleep = (() => {
  class Sleep {
    constructor() {
      this.wake = null;  // ends the program's sleep when it waits for input
      // Timers set from a message handler are not clamped to 4 ms as nested ones are.
      this.afterMessage = [];
      this.channel = new MessageChannel();
      this.channel.port1.onmessage = () => {
        const run = this.afterMessage;
        this.afterMessage = [];
        run.forEach((f) => f());
      };
      window.addEventListener('resize', () => this.wakeProgram());
      document.addEventListener('visibilitychange', () => this.wakeProgram());
    }

    // Resolves after `ms`, or at the next input when the program waits for
    // it; a negative `ms` only then.
    sleep(ms, wakeOnInput) {
      return new Promise((resolve) => {
        let timer = null;
        let done = false;
        const finish = () => {
          if (done) return;
          done = true;
          clearTimeout(timer);
          this.wake = null;
          resolve();
        };
        if (wakeOnInput) this.wake = finish;
        if (ms < 0) return;
        this.afterMessage.push(() => {
          if (!done) timer = setTimeout(finish, ms);
        });
        this.channel.port2.postMessage(0);
      });
    }

    // Input came: a program waiting for it goes on.
    wakeProgram() {
      if (this.wake !== null) this.wake();
    }
  }

  return new Sleep();
})();
