// The page's side of the browser backend, as plain scripts run before the
// program (emcc's --pre-js), each one object with one job: the display
// (display.js), input (input.js), gamepads (gamepad.js), the sound
// (sound.js, with the worklet speaker.js), the program's sleep (sleep.js), a
// new version and the service worker (version.js), the kept run
// (journal.js), the board for screen readers (grid.js), the game's texts for
// them (announce.js) and the match shared as a link (share.js). This one
// gives the program its command line. The backend's calls land in those
// objects (web_backend.cpp, web_entry.cpp).
/* global Module */

// The page address's query is the command line: "?easy" is the argument EASY.
Module.arguments = ((search) => {
  const query = search.replace(/^\?/, '');
  if (query === '') return [];
  return query.split('&').map((part) => {
    try {
      return decodeURIComponent(part.replace(/\+/g, ' '));
    } catch (e) {
      return part;
    }
  });
})(window.location.search);

// The program's code, compiled while the page's script loaded (begun in
// index.html); else fetched and compiled now, as streaming compilation
// needs the server to say the file is WebAssembly, which not every static
// host does.
Module.instantiateWasm = (imports, receiveInstance) => {
  const compiledNow = () => fetch('kelmory.wasm', {credentials: 'same-origin'})
    .then((response) => (response.ok ? response.arrayBuffer() : Promise.reject(new Error(`HTTP ${response.status}`))))
    .then((bytes) => WebAssembly.compile(bytes));
  (window.kelmoryProgramCode || Promise.reject(new Error('no streaming compilation')))
    .catch(compiledNow)
    .then((code) => WebAssembly.instantiate(code, imports).then((instance) => receiveInstance(instance, code)))
    .catch((error) => console.error(`Kelmory: the program cannot start: ${error}`));
  return {};
};
