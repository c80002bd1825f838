// The page around the program: its canvas, filled with the program's screen at every flip and
// scaled to fit the window (or the screen, in the browser's full-screen mode), the keyboard and
// the mouse handed to SDL, and the word that the program has ended. Run before the program's own
// code, also in the threads' workers, where there is no page.
var Drovna = { frames: 0 };
if (typeof document !== 'undefined') (function () {
  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');
  var context = canvas.getContext('2d');
  var image = null;
  var running = false;
  var report = [];
  // Relative motion keeps the fractions of a screen pixel that the page's pixels leave.
  var restX = 0, restY = 0;
  var fHeld = false;
  var held = {};

  function fit() {
    var scale = Math.min(window.innerWidth / canvas.width, window.innerHeight / canvas.height);
    canvas.style.width = canvas.width * scale + 'px';
    canvas.style.height = canvas.height * scale + 'px';
  }
  window.addEventListener('resize', fit);
  fit();

  // SDL 1.2's key symbols of the keys on the page: letters and digits are their characters,
  // by the key's place on the keyboard.
  var named = {
    Escape: 27, Backspace: 8, Tab: 9, Enter: 13, Space: 32, Minus: 45, Equal: 61,
    ArrowUp: 273, ArrowDown: 274, ArrowRight: 275, ArrowLeft: 276,
    ShiftRight: 303, ShiftLeft: 304, ControlRight: 305, ControlLeft: 306,
    AltRight: 307, AltLeft: 308
  };
  function symbolOf(code) {
    if (/^Key[A-Z]$/.test(code)) return code.charCodeAt(3) + 32;
    if (/^Digit[0-9]$/.test(code)) return code.charCodeAt(5);
    if (/^F([1-9]|1[0-5])$/.test(code)) return 281 + Number(code.slice(1));
    return named[code] || 0;
  }
  // The browser keeps these: reload, its full-screen mode and its developer tools.
  var browsers = { F5: true, F11: true, F12: true };

  function key(down, code) {
    var symbol = symbolOf(code);
    if (!running || symbol === 0 || !!held[code] === down) return;
    held[code] = down;
    Module._WebKey(down ? 1 : 0, symbol);
  }
  window.addEventListener('keydown', function (e) {
    if (!browsers[e.code]) e.preventDefault();
    if (e.repeat) return;
    // F steers the view by the mouse's motion: the pointer is locked to the canvas while F is
    // held, as no page can move the system's pointer.
    if (e.code === 'KeyF' && running) {
      fHeld = true;
      restX = restY = 0;
      canvas.requestPointerLock();
    }
    key(true, e.code);
  });
  window.addEventListener('keyup', function (e) {
    if (e.code === 'KeyF') {
      fHeld = false;
      if (document.pointerLockElement === canvas) document.exitPointerLock();
    }
    key(false, e.code);
  });
  // Keys let go while the page has no focus would stay held.
  window.addEventListener('blur', function () {
    for (var code in held) if (held[code]) key(false, code);
    fHeld = false;
  });

  function moveTo(e) {
    var box = canvas.getBoundingClientRect();
    Module._WebMotion(0, Math.floor((e.clientX - box.left) * canvas.width / box.width),
                      Math.floor((e.clientY - box.top) * canvas.height / box.height));
  }
  function moveBy(e) {
    var box = canvas.getBoundingClientRect();
    restX += e.movementX * canvas.width / box.width;
    restY += e.movementY * canvas.height / box.height;
    var dx = Math.trunc(restX), dy = Math.trunc(restY);
    restX -= dx;
    restY -= dy;
    if (dx !== 0 || dy !== 0) Module._WebMotion(1, dx, dy);
  }
  document.addEventListener('mousemove', function (e) {
    if (!running) return;
    if (document.pointerLockElement === canvas) moveBy(e);
    else if (!fHeld) moveTo(e);
  });
  // DOM buttons 0, 1, 2 are SDL's 1 (left), 2 (middle), 3 (right).
  canvas.addEventListener('mousedown', function (e) {
    if (!running) return;
    e.preventDefault();
    canvas.focus();
    if (document.pointerLockElement !== canvas) moveTo(e);
    Module._WebButton(1, e.button + 1);
  });
  window.addEventListener('mouseup', function (e) {
    if (running) Module._WebButton(0, e.button + 1);
  });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  Drovna.show = function (address, width, height) {
    if (image === null || image.width !== width || image.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = context.createImageData(width, height);
      fit();
    }
    image.data.set(new Uint8Array(wasmMemory.buffer, address, width * height * 4));
    context.putImageData(image, 0, 0);
    status.textContent = '';
    ++Drovna.frames;
  };
  Drovna.ended = function (code) {
    running = false;
    if (document.pointerLockElement === canvas) document.exitPointerLock();
    canvas.classList.add('ended');
    status.textContent = 'The sandbox has ended.' +
      (code !== 0 ? '\n' + report.join('\n') : '') + '\nReload the page to start it again.';
    document.title = 'Drovna (ended)';
    Drovna.status = code;
  };
  Module['printErr'] = function (text) { report.push(text); console.error(text); };
  Module['onRuntimeInitialized'] = function () { running = true; canvas.focus(); };
})();
