// Runs inside the game's module before main: makes the canvas's WebGL context while the code and
// the store are still arriving. On a machine without a GPU the first context starts a software
// rasteriser, and making one waits on the browser's GPU side either way, which main would
// otherwise do before the first frame. SDL's renderer takes this context
// (Module.preinitializedWebGLContext), so it has exactly the attributes SDL asks for: WebGL 1, no
// alpha, no depth (WebMain.cpp), no stencil, no antialiasing. A browser without WebGL leaves none,
// and SDL falls back to drawing in software. It runs after the store's read has been asked for,
// so that goes first.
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
  warmUp(gl);
  if (typeof performance !== 'undefined' && performance.mark) performance.mark('cellfall:webgl-context');
});

// One small textured, blended triangle drawn off screen: the GPU side's first shader compile,
// link and draw start its compiler and rasteriser once, here, rather than inside SDL's first
// ones. Nothing waits for it (no status is read back) and nothing of it stays.
function warmUp(gl) {
  const vertex = 'attribute vec2 a_at; varying vec2 v_uv; void main() { v_uv = a_at; gl_Position = vec4(a_at, 0.0, 1.0); }';
  const fragment = 'precision mediump float; uniform sampler2D u_picture; varying vec2 v_uv; ' +
    'void main() { gl_FragColor = texture2D(u_picture, v_uv) * vec4(1.0, 1.0, 1.0, 0.5); }';
  const shaders = [[gl.VERTEX_SHADER, vertex], [gl.FRAGMENT_SHADER, fragment]].map(function (s) {
    const shader = gl.createShader(s[0]);
    gl.shaderSource(shader, s[1]);
    gl.compileShader(shader);
    return shader;
  });
  const program = gl.createProgram();
  shaders.forEach(function (shader) { gl.attachShader(program, shader); });
  gl.bindAttribLocation(program, 0, 'a_at');
  gl.linkProgram(program);
  const picture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, picture);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 2, 2, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(16));
  const target = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, target);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 4, 4, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
  const frame = gl.createFramebuffer();
  gl.bindFramebuffer(gl.FRAMEBUFFER, frame);
  gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, target, 0);
  const corners = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, corners);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, 0, 1]), gl.STATIC_DRAW);
  gl.viewport(0, 0, 4, 4);
  gl.useProgram(program);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  gl.activeTexture(gl.TEXTURE0);
  gl.bindTexture(gl.TEXTURE_2D, picture);
  gl.enable(gl.BLEND);
  gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
  gl.drawArrays(gl.TRIANGLES, 0, 3);
  // Everything back as a new context has it, for SDL.
  gl.disable(gl.BLEND);
  gl.blendFunc(gl.ONE, gl.ZERO);
  gl.disableVertexAttribArray(0);
  gl.useProgram(null);
  gl.bindBuffer(gl.ARRAY_BUFFER, null);
  gl.bindTexture(gl.TEXTURE_2D, null);
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  gl.viewport(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight);
  gl.deleteBuffer(corners);
  gl.deleteFramebuffer(frame);
  gl.deleteTexture(target);
  gl.deleteTexture(picture);
  gl.deleteProgram(program);
  shaders.forEach(function (shader) { gl.deleteShader(shader); });
  gl.flush();
}
