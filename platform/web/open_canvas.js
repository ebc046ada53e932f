// Runs inside the game's module before main: makes the canvas's WebGL context while the code and
// the store are still arriving. On a machine without a GPU the first context starts a software
// rasteriser, and making one waits on the browser's GPU side either way, which main would
// otherwise do before the first frame. SDL's renderer takes this context
// (Module.preinitializedWebGLContext), so it has exactly the attributes SDL asks for: WebGL 1, no
// alpha, no depth (WebMain.cpp), no stencil, no antialiasing. A browser without WebGL leaves none,
// and SDL falls back to drawing in software. It runs after the store's read and the audio context
// have been asked for, so both go first.
Promise.resolve().then(function makeWebGLContext() {
  const canvas = Module.canvas;
  if (!canvas || Module.preinitializedWebGLContext || typeof WebGLRenderingContext === 'undefined') return;
  let gl = null;
  try {
    gl = canvas.getContext('webgl', {
      alpha: false, depth: false, stencil: false, antialias: false, premultipliedAlpha: true,
      preserveDrawingBuffer: false, powerPreference: 'default', failIfMajorPerformanceCaveat: false,
    });
  } catch (e) {
    gl = null;
  }
  if (!gl) return;
  Module.preinitializedWebGLContext = gl;
  if (typeof performance !== 'undefined' && performance.mark) performance.mark('cellfall:webgl-context');
});
