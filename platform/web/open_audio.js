// Runs inside the game's module before main: makes the audio context that SDL's audio then opens
// on (SDL takes one it finds in Module.SDL2), while the code and data are still arriving. Making
// one blocks the page for tens of milliseconds, which main would otherwise spend before the first
// frame. As SDL would, it resumes on the first key, click or touch (a browser starts it muted).
// It runs after the store's read has been asked for (mount_store.js), so that waits on neither.
Promise.resolve().then(function makeAudioContext() {
  if (Module.SDL2 && Module.SDL2.audioContext) return;
  const Context = typeof AudioContext !== 'undefined' ? AudioContext
    : typeof webkitAudioContext !== 'undefined' ? webkitAudioContext : null;
  if (!Context) return;  // SDL finds none either, and the game runs silent
  let context;
  try {
    context = new Context();
  } catch (e) {
    return;  // likewise: SDL tries again and reports what it finds
  }
  Module.SDL2 = Module.SDL2 || {};
  Module.SDL2.audioContext = context;
  autoResumeAudioContext(context);
  if (typeof performance !== 'undefined' && performance.mark) performance.mark('cellfall:audio-context');
});
