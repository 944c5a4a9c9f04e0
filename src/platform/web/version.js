// The site's installation and a new version: the service worker (sw.js)
// keeps one build's files for offline play. A newer build it has fetched
// waits until a page starts: once this page has all its files, the program
// is held while the page asks the new build to take over, and if it does,
// the page loads again as that build. A page that starts as the old build
// goes on with it to the end.
/* global Module, addRunDependency, removeRunDependency, KelmorySound */
/* exported KelmoryVersion */

const KelmoryVersion = (() => {
  // How long a start waits for a new version to take over (a browser may put
  // that off while the old version's worker is busy).
  const TakeOverWaitMs = 3000;

  class Version {
    constructor() {
      // Asked at once, so that the answer is in before the program starts.
      this.registration = 'serviceWorker' in navigator ? navigator.serviceWorker.getRegistration() : null;
      Module.preRun = [].concat(Module.preRun || [], () => this.beforeProgram());
    }

    beforeProgram() {
      if (!('serviceWorker' in navigator)) return;  // plain HTTP: no offline copy
      addRunDependency('kelmory-version');
      this.newVersionTakesOver()
        .catch(() => false)
        .then((reloading) => {
          if (reloading) {
            window.location.reload();
            return;
          }
          removeRunDependency('kelmory-version');
          // Once the page has all its files: the worker's install takes them
          // from the HTTP cache instead of downloading them again.
          KelmorySound.filesIn
            .then(() => navigator.serviceWorker.register('sw.js'))
            .catch(() => {});
        });
    }

    // True when a waiting new version takes over. It declines while another
    // page of the site is open; the browser may also put it off, and then
    // this start goes on with the version it has.
    async newVersionTakesOver() {
      const registration = await this.registration;
      const waiting = registration ? registration.waiting : null;
      if (waiting === null) return false;
      await KelmorySound.files();  // all of this page's files are in
      return new Promise((resolve) => {
        const answer = new MessageChannel();
        answer.port1.onmessage = () => resolve(false);
        const taking = () => ['activating', 'activated'].includes(waiting.state);
        waiting.addEventListener('statechange', () => {
          if (taking() || waiting.state === 'redundant') resolve(taking());
        });
        setTimeout(() => resolve(taking()), TakeOverWaitMs);
        waiting.postMessage('start', [answer.port2]);
      });
    }
  }

  return new Version();
})();
