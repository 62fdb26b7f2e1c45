// The web player's page: loads the WebAssembly player, scales its canvas by whole factors, starts it on a
// click (browsers allow sound only after a gesture), opens demos from a folder or a zip, and runs the test
// modes: ?frame=N[&fps=F] (hold frame N, then title "frame N"), ?pcm=SECONDS (title "pcm HASH"), ?bench.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const build = window.DEMOPLAY_BUILD || { threads: false };
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const MAX_UNPACKED = 1024 * 1024 * 1024; // bytes a demo may take once unpacked
  const MAX_FILES = 20000;

  const testFrame = params.has('frame') ? wholeNumber(params.get('frame')) : -1;
  const testPcm = params.has('pcm') ? Number(params.get('pcm')) : -1;
  const bench = params.has('bench');
  const testMode = testFrame >= 0 || testPcm >= 0 || bench;
  if (testMode) document.body.classList.add('test');

  let player = 0;       // the running player (webStart's handle); 0 when none runs
  let ready = false;    // the player and the sample demo are loaded
  let demoCount = 0;    // demos opened so far: each gets its own folder
  let demoRoot = '';    // the folder holding data/ of the demo to play ('' for the sample demo at /data)
  let errorLines = [];  // what the current run wrote to standard error
  let frameSize = [640, 480];

  function wholeNumber(text) {
    return /^\d+$/.test(text || '') ? parseInt(text, 10) : -1;
  }

  // --- Words on the page -------------------------------------------------------------------------------
  function showMessage(text) {
    const box = $('messages');
    box.hidden = false;
    box.textContent = text;
  }
  function addMessage(text) {
    const box = $('messages');
    box.textContent = box.hidden ? text : box.textContent + '\n' + text;
    box.hidden = false;
  }
  // The player names files by their place in the page's own file system (/data/..., /demos/2/data/...);
  // the author knows them as data/... in the folder or zip they opened.
  function asTheAuthorNamesIt(text) {
    return text.replace(/\/demos\/\d+\//g, '').replace(/(^|[\s"'(])\/data\//g, '$1data/');
  }
  function clearMessages() {
    $('messages').hidden = true;
    $('messages').textContent = '';
  }
  function showOverlay(text, playable) {
    $('overlay').hidden = false;
    $('status').textContent = text;
    $('play').hidden = !playable;
  }
  function fail(text) {
    showMessage(text);
    showOverlay('The player cannot run here.', false);
    document.title = 'error';
  }
  $('messages').addEventListener('click', clearMessages);
  window.addEventListener('error', (e) => addMessage('Error: ' + (e.message || e)));
  window.addEventListener('unhandledrejection', (e) => addMessage('Error: ' + (e.reason && e.reason.message || e.reason)));

  // --- The canvas, scaled by the largest whole factor that fits the window --------------------------------
  const size = /^(\d+)x(\d+)$/i.exec(params.get('size') || '');
  if (size) frameSize = [parseInt(size[1], 10), parseInt(size[2], 10)];
  function fit() {
    const [w, h] = frameSize;
    const k = testMode ? 1 : Math.max(1, Math.floor(Math.min(innerWidth / w, innerHeight / h)));
    canvas.style.width = w * k + 'px';
    canvas.style.height = h * k + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(() => {});
  }
  $('fullscreen').addEventListener('click', toggleFullScreen);
  window.addEventListener('keydown', (e) => {
    if ((e.key === 'f' || e.key === 'F') && !e.ctrlKey && !e.altKey && !e.metaKey) toggleFullScreen();
  }, true);
  fit();

  // --- Playing ------------------------------------------------------------------------------------------
  function threadCount() {
    const pool = Module.ccall('webThreadPool', 'number', [], []);
    if (pool === 0) return 1;
    const wanted = wholeNumber(params.get('threads')) > 0 ? wholeNumber(params.get('threads'))
                                                           : navigator.hardwareConcurrency || 1;
    return Math.max(1, Math.min(wanted, pool));
  }
  function playerArgs() {
    // The demo's folder goes by --data: the player never depends on the working folder.
    const args = ['--scale', '1', '--threads', String(threadCount()), '--data', demoRoot + '/data'];
    if (params.get('scene')) args.push('--scene', params.get('scene'));
    if (params.get('size')) args.push('--size', params.get('size'));
    if (testFrame >= 0) args.push('--hold-frame', String(testFrame), '--fps', params.get('fps') || '60');
    if (bench) args.push('--bench', '--fps', params.get('fps') || '60');
    return args;
  }
  function stop() {
    if (!player) return;
    const running = player;
    player = 0;
    Module.ccall('webStop', null, ['number'], [running]);
  }
  function start() {
    stop();
    clearMessages();
    errorLines = [];
    $('overlay').hidden = true;
    player = Module.ccall('webStart', 'number', ['string'], [playerArgs().join('\n')]);
    fit();
    if (player && errorLines.length) showMessage(errorLines.join('\n')); // scenes skipped, meshes missing
    canvas.focus();
  }
  function playerDone(how, code) {
    player = 0;
    if (how === 'stopped') return;
    if (how === 'held') {
      document.title = 'frame ' + testFrame;
      return;
    }
    if (how === 'exit' && bench) {
      document.title = code === 0 ? 'bench done' : 'bench failed';
      return;
    }
    if (how === 'exit') { // the player refused to start: its own words
      showMessage(errorLines.length ? errorLines.join('\n') : 'The demo could not start (exit code ' + code + ').');
      showOverlay('This demo cannot play. Open another one, or reload the page for the sample demo.', false);
      document.title = 'error';
      return;
    }
    $('play').textContent = 'Click to play again';
    showOverlay(how === 'ended' ? 'The demo has ended.' : 'The demo was stopped (Escape).', true);
  }
  $('overlay').addEventListener('click', () => {
    if (ready && !$('play').hidden) start(); // inside the click: the browser lets the sound start
  });

  // --- Other demos: a folder holding data/, or a zip of it ---------------------------------------------
  function refuse(text) {
    showMessage(text);
  }
  function safePath(path) {
    const parts = path.split('/');
    return parts.every((p) => p !== '' && p !== '.' && p !== '..');
  }
  // The shortest prefix before "data/scene.txt": the demo's folder ('' when data/ is at the top).
  function demoRootOf(paths) {
    let best = null;
    for (const p of paths) {
      const m = /^((?:[^/]+\/)*)data\/scene\.txt$/.exec(p);
      if (m && (best === null || m[1].length < best.length)) best = m[1];
    }
    return best;
  }
  function rmTree(path) {
    for (const name of FS.readdir(path)) {
      if (name === '.' || name === '..') continue;
      const child = path + '/' + name;
      if (FS.isDir(FS.stat(child).mode)) rmTree(child);
      else FS.unlink(child);
    }
    FS.rmdir(path);
  }
  // files: [path below the demo's folder, bytes]
  function install(files, name) {
    stop();
    const root = '/demos/' + (++demoCount);
    try {
      for (const [path, bytes] of files) {
        const full = root + '/' + path;
        FS.mkdirTree(full.slice(0, full.lastIndexOf('/')));
        FS.writeFile(full, bytes);
      }
    } catch (e) {
      refuse('The demo could not be stored in the page (' + (e.message || e) + ').');
      try { rmTree(root); } catch (ignored) { /* partly written: nothing more to do */ }
      return;
    }
    const previous = demoRoot;
    demoRoot = root;
    if (previous.startsWith('/demos/')) rmTree(previous);
    clearMessages();
    if (testMode) start();
    else showOverlay('Ready: ' + name + '.', true);
  }
  function pick(list, name) {
    const root = demoRootOf(list.map((f) => f.path));
    if (root === null) {
      refuse('"' + name + '" has no data/scene.txt: open the folder that holds data/ (or a .zip of it).');
      return null;
    }
    return list.filter((f) => f.path.startsWith(root + 'data/') && safePath(f.path))
               .map((f) => Object.assign({}, f, { path: f.path.slice(root.length) }));
  }
  async function openFiles(list, name) {
    if (list.length > MAX_FILES) return refuse('"' + name + '" holds more than ' + MAX_FILES + ' files.');
    const chosen = pick(list, name);
    if (!chosen) return;
    let total = 0;
    for (const f of chosen) total += f.size;
    if (total > MAX_UNPACKED) return refuse('"' + name + '" is larger than 1 GB: not opened.');
    const files = [];
    for (const f of chosen) files.push([f.path, new Uint8Array(await f.get())]);
    install(files, name);
  }
  async function openZip(file) {
    if (typeof fflate === 'undefined') return refuse('The zip reader (fflate.js) is missing from this site.');
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      return refuse('"' + file.name + '" cannot be read.');
    }
    let declared = 0, count = 0, tooLarge = false;
    let entries;
    try {
      // The sizes the zip declares bound what is unpacked: each entry is inflated into a buffer of its
      // declared size, so a zip that lies about them cannot unpack more.
      entries = fflate.unzipSync(bytes, {
        filter(f) {
          declared += f.originalSize;
          if (++count > MAX_FILES || declared > MAX_UNPACKED) {
            tooLarge = true;
            throw new RangeError('too large');
          }
          return !f.name.endsWith('/');
        },
      });
    } catch (e) {
      return refuse(tooLarge ? '"' + file.name + '" would unpack to more than 1 GB (or ' + MAX_FILES +
                                   ' files): not opened.'
                             : '"' + file.name + '" is not a zip that can be read (' + (e.message || e) + ').');
    }
    const list = Object.keys(entries).map((path) => ({ path, get: () => entries[path] }));
    const chosen = pick(list, file.name);
    if (chosen) install(chosen.map((f) => [f.path, f.get()]), file.name);
  }
  function fileRecord(path, file) {
    return { path, size: file.size, get: () => file.arrayBuffer() };
  }
  async function walk(entry, prefix, list) {
    if (list.length > MAX_FILES) return;
    if (entry.isFile) {
      const file = await new Promise((ok, bad) => entry.file(ok, bad));
      list.push(fileRecord(prefix + entry.name, file));
      return;
    }
    const reader = entry.createReader();
    for (;;) {
      const batch = await new Promise((ok, bad) => reader.readEntries(ok, bad));
      if (batch.length === 0) break;
      for (const child of batch) await walk(child, prefix + entry.name + '/', list);
    }
  }
  async function openDrop(transfer) {
    if (!ready) return refuse('The player is still loading: drop the demo again in a moment.');
    const files = Array.from(transfer.files);
    const entries = Array.from(transfer.items || [])
                      .map((item) => (item.kind === 'file' && item.webkitGetAsEntry ? item.webkitGetAsEntry() : null))
                      .filter(Boolean);
    if (entries.some((e) => e.isDirectory)) {
      const list = [];
      for (const e of entries) await walk(e, '', list);
      return openFiles(list, entries[0].name);
    }
    if (files.length === 1 && /\.zip$/i.test(files[0].name)) return openZip(files[0]);
    refuse('Drop a demo folder (the one holding data/) or a .zip of it.');
  }
  window.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  window.addEventListener('dragleave', (e) => {
    if (!e.relatedTarget) document.body.classList.remove('dragging');
  });
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    openDrop(e.dataTransfer).catch((err) => refuse('The dropped demo could not be opened (' + (err.message || err) + ').'));
  });
  $('open-folder').addEventListener('click', () => $('folder-input').click());
  $('open-zip').addEventListener('click', () => $('zip-input').click());
  $('folder-input').addEventListener('change', (e) => {
    const files = Array.from(e.target.files);
    e.target.value = '';
    if (files.length === 0 || !ready) return;
    const list = files.map((f) => fileRecord(f.webkitRelativePath || f.name, f));
    openFiles(list, list[0].path.split('/')[0]).catch((err) => refuse('The folder could not be opened (' + err + ').'));
  });
  $('zip-input').addEventListener('change', (e) => {
    const file = e.target.files[0];
    e.target.value = '';
    if (file && ready) openZip(file).catch((err) => refuse('The zip could not be opened (' + err + ').'));
  });

  // --- Loading ------------------------------------------------------------------------------------------
  function progress(text) {
    const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
    if (m) $('progress').firstElementChild.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
    if (text) $('status').textContent = text.replace('...', '…');
  }
  function onReady() {
    ready = true;
    $('progress').hidden = true;
    if (testPcm >= 0) {
      Module.ccall('webPcmHash', null, ['number'], [testPcm]);
    } else if (testMode) {
      start();
    } else {
      if (!build.threads && params.has('threads')) addMessage('threads= needs the threaded build; this one draws on one thread.');
      showOverlay('Ready: the sample demo.', true);
    }
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser cannot run WebAssembly, which the player needs. A current Firefox, Chrome or Safari can.');
    return;
  }
  if (build.threads && !window.crossOriginIsolated) {
    fail('This is the threaded build of the player: it needs the page served with the headers\n' +
         '  Cross-Origin-Opener-Policy: same-origin\n  Cross-Origin-Embedder-Policy: require-corp\n' +
         '(tools/web.sh --serve sends them), or use the single-threaded build.');
    return;
  }
  window.Module = {
    canvas,
    noInitialRun: true,
    print(text) {
      console.log(text);
      if (bench) addMessage(text);
    },
    printErr(text) {
      console.warn(text);
      // emscripten's note that the page's thread waits for the render threads: it does, briefly, by design
      if (/^Blocking on the main thread/.test(text)) return;
      errorLines.push(asTheAuthorNamesIt(text));
      if (player) addMessage(errorLines[errorLines.length - 1]);
    },
    setStatus: progress,
    onRuntimeInitialized: onReady,
    onPlayerDone: playerDone,
    onAbort(what) {
      fail('The player stopped (' + what + '). Reload the page to play again.');
    },
  };
  const script = document.createElement('script');
  script.src = 'demoplay.js';
  script.onerror = () => fail('demoplay.js could not be loaded: is the site complete?');
  document.body.appendChild(script);
})();
