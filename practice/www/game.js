'use strict';
// The practice game: a canvas page that draws the game's screens at fixed
// positions and reacts to clicks. Everything is drawn in the coordinates of
// the assistant's main window client area (page point + (4, 50)), so the
// numbers below are the same ones the assistant's routines use.

const OFFSET_X = 4;
const OFFSET_Y = 50;

// Text colours. Every text is drawn in exactly one of these; no background
// uses them.
const COLOURS = {
  white: '#ffffff',
  header: '#fff799',
  green: '#00ff00',
  red: '#fe5c57',
  counter: '#72777b',
  heading: '#fffda5',
  label: '#d8d8d8',
  link: '#4fc3f7',
  // The online reward's "可领取" after the game's update.
  updatedGreen: '#10ee10',
  dim: '#9a9a9a',
};

// Backgrounds.
const BG = {
  world: '#1e2a24',
  town: '#24352c',
  trial: '#2a2438',
  vault: '#3a2a18',
  beast: '#1a3040',
  window: '#2a1e14',
  windowEdge: '#7a5a30',
  title: '#3c2a18',
  npc: '#0e3539',
  npcEdge: '#3a8a8a',
  button: '#5a3a1a',
  buttonEdge: '#a07040',
  hud: '#2c3a4a',
  hudEdge: '#8090a0',
  slot: '#1a140e',
  slotEdge: '#4a3a28',
  popup: '#30241a',
  notice: '#101418',
};

const game = {
  font: null,
  state: null,      // progress that outlives a reload, kept by the server
  scenario: null,
  ui: null,         // open windows and other things a reload forgets
  hotspots: [],
  layout: [],       // texts and pictures of the last frame, for page shots
  timers: [],
  ready: false,
  shot: false,      // page-shot mode: nothing is sent to the server
};

const canvas = document.getElementById('game');
const ctx = canvas.getContext('2d');
ctx.imageSmoothingEnabled = false;
ctx.translate(-OFFSET_X, -OFFSET_Y);

function scaled(ms) {
  return ms * (game.state ? game.state.timeScale : 1);
}

function now() {
  return performance.now();
}

// Runs fn after ms of game time (scaled like the assistant's waits).
function later(ms, fn) {
  game.timers.push({ at: now() + scaled(ms), fn });
}

function rect(x1, y1, x2, y2, fill, edge) {
  ctx.fillStyle = edge || fill;
  ctx.fillRect(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
  if (edge) {
    ctx.fillStyle = fill;
    ctx.fillRect(x1 + 1, y1 + 1, x2 - x1 - 1, y2 - y1 - 1);
  }
}

// The ink boxes of a text laid out with `gap` empty columns between
// neighbouring characters, relative to the top-left of its ink.
function layoutText(text, gap) {
  const chars = [];
  let pen = 0;
  let top = Infinity;
  for (const ch of text) {
    const g = game.font.glyphs[ch];
    if (!g) {
      console.error('practice game: no glyph for ' + JSON.stringify(ch));
      pen += 12 + gap;
      continue;
    }
    if (g.w === 0) {
      pen += g.adv;
      continue;
    }
    chars.push({ ch, g, x: pen, y: g.y });
    top = Math.min(top, g.y);
    pen += g.w + gap;
  }
  const width = Math.max(0, pen - gap);
  let height = 0;
  for (const c of chars) {
    c.y -= top;
    height = Math.max(height, c.y + c.g.h);
  }
  return { chars, width, height };
}

// Draws a text whose ink box starts at (x, y); returns that box.
function text(s, x, y, colour, gap = 1) {
  const lay = layoutText(s, gap);
  ctx.fillStyle = colour;
  const entry = { text: s, colour, x1: x, y1: y, x2: x + lay.width - 1, y2: y + lay.height - 1, chars: [] };
  for (const c of lay.chars) {
    const gx = x + c.x;
    const gy = y + c.y;
    for (let r = 0; r < c.g.h; r++) {
      const row = c.g.rows[r];
      for (let col = 0; col < c.g.w; col++) {
        if (row[col] === '1') ctx.fillRect(gx + col, gy + r, 1, 1);
      }
    }
    entry.chars.push({ ch: c.ch, x1: gx, y1: gy, x2: gx + c.g.w - 1, y2: gy + c.g.h - 1 });
  }
  game.layout.push(entry);
  return entry;
}

function textWidth(s, gap = 1) {
  return layoutText(s, gap).width;
}

function picture(name, x, y, role) {
  const box = drawPicture(ctx, name, x, y);
  game.layout.push({ picture: role || name, ...box });
  return box;
}

// A clickable area; the last one added lies on top.
function hotspot(x1, y1, x2, y2, name, onLeft, onRight) {
  game.hotspots.push({ x1, y1, x2, y2, name, onLeft, onRight });
}

// A button with a label in the label colour, centred.
function button(x1, y1, x2, y2, label, name, onLeft, colour) {
  rect(x1, y1, x2, y2, BG.button, BG.buttonEdge);
  if (label) {
    const lay = layoutText(label, 1);
    text(label, x1 + Math.floor((x2 - x1 + 1 - lay.width) / 2), y1 + Math.floor((y2 - y1 + 1 - lay.height) / 2),
         colour || COLOURS.label);
  }
  hotspot(x1, y1, x2, y2, name, onLeft);
}

// The game after an update (the scenario's "update", or "update" in the
// page's query for page shots): a few things are drawn a little elsewhere or
// otherwise, as game updates do, so that the assistant's layout and data can
// be brought up to date without a new program. What moves:
// - the peace-mode label, 8 pixels right (a fixed search area);
// - the quest window's HUD button, 40 pixels right (a fixed click point);
// - the quest window's expanders, 8 pixels further left of their headers
//   (an area relative to a found header);
// - the art of the windows' close button (a picture);
// - the colour of the online reward's "可领取" (a text's colour).
function gameUpdated() {
  if (game.scenario && game.scenario.update) return true;
  return new URLSearchParams(window.location.search).has('update');
}

// A window frame with a title bar; closable windows carry the close
// button picture at the top right.
function frame(x1, y1, x2, y2, title, closeId, fill) {
  rect(x1, y1, x2, y2, fill || BG.window, BG.windowEdge);
  hotspot(x1, y1, x2, y2, 'window:' + (closeId || title), null, null);
  if (title) text(title, x1 + 8, y1 + 4, COLOURS.label);
  if (closeId) {
    const cx = x2 - 14;
    const cy = y1 + 3;
    picture(gameUpdated() ? 'closeUpdated' : 'close', cx, cy, 'close');
    hotspot(cx, cy, cx + 10, cy + 10, 'close:' + closeId, () => closeWindow(closeId));
  }
}

// ---- state and the server ----

function save() {
  if (game.shot) return;
  fetch('/api/state', { method: 'POST', body: JSON.stringify(game.state) }).catch(lostConnection);
}

// The server did not answer: the game shows its connection-lost notice, as
// the real game does when its server goes away; a reload reconnects.
function lostConnection() {
  if (game.state.disconnected) return;
  game.state.disconnected = true;
  redraw();
}

function record(type, data) {
  if (game.shot) return;
  const event = Object.assign({ type, t: Date.now() }, data || {});
  fetch('/api/event', { method: 'POST', body: JSON.stringify(event), keepalive: true }).catch(lostConnection);
}

// ---- windows ----

function isOpen(id) {
  return game.ui.windows.some((w) => w.id === id);
}

function win(id) {
  return game.ui.windows.find((w) => w.id === id);
}

function openWindow(id, data) {
  closeWindow(id);
  const w = Object.assign({ id }, data || {});
  game.ui.windows.push(w);
  return w;
}

function closeWindow(id) {
  game.ui.windows = game.ui.windows.filter((w) => w.id !== id);
}

// The HUD's buttons open a game window; the character then leaves any NPC
// conversation, as in the game.
function openFromHud(id, data) {
  game.ui.windows = game.ui.windows.filter((w) => !WINDOWS[w.id].npc);
  return openWindow(id, data);
}

// ---- travelling ----

// Starts a walk to a destination; arrive() runs on arrival. A new walk
// replaces the one under way.
function walkTo(destination, arrive, instant) {
  const trip = { destination, arrive, id: ++game.ui.tripCount };
  game.ui.trip = trip;
  const done = () => {
    if (game.ui.trip !== trip) return;
    game.ui.trip = null;
    arrive();
    redraw();
  };
  if (instant) done();
  else later(game.state.delays.walk, done);
}

// ---- input ----

function clientPoint(ev) {
  const r = canvas.getBoundingClientRect();
  return { x: Math.floor(ev.clientX - r.left) + OFFSET_X, y: Math.floor(ev.clientY - r.top) + OFFSET_Y };
}

function hitAt(p) {
  for (let i = game.hotspots.length - 1; i >= 0; i--) {
    const h = game.hotspots[i];
    if (p.x >= h.x1 && p.x <= h.x2 && p.y >= h.y1 && p.y <= h.y2) return h;
  }
  return null;
}

canvas.addEventListener('contextmenu', (ev) => ev.preventDefault());
function handleClick(p, right) {
  const h = hitAt(p);
  record('click', { x: p.x, y: p.y, button: right ? 'right' : 'left', hit: h ? h.name : null });
  if (h) {
    const fn = right ? h.onRight : h.onLeft;
    if (fn) fn(p);
  }
  redraw();
  save();
  return h ? h.name : null;
}

// Clicks that come while the page is still starting are answered as soon as
// it is ready, so that a player who clicks at once loses nothing.
const earlyClicks = [];

canvas.addEventListener('mousedown', (ev) => {
  ev.preventDefault();
  if (game.debug) record('mouse', { kind: 'down', x: ev.clientX, y: ev.clientY, button: ev.button });
  if (!game.ready) {
    earlyClicks.push([clientPoint(ev), ev.button === 2]);
    return;
  }
  handleClick(clientPoint(ev), ev.button === 2);
});
for (const kind of ['mouseup', 'mousemove']) {
  canvas.addEventListener(kind, (ev) => {
    if (game.debug) record('mouse', { kind, x: ev.clientX, y: ev.clientY, button: ev.button });
  });
}

// ---- the frame ----

function redraw() {
  game.hotspots = [];
  game.layout = [];
  drawWorld();
  for (const w of game.ui.windows) WINDOWS[w.id].draw(w);
  if (game.state.disconnected) drawDisconnectNotice();
}

function tick() {
  const t = now();
  const due = game.timers.filter((x) => x.at <= t);
  if (due.length === 0) return;
  game.timers = game.timers.filter((x) => x.at > t);
  for (const x of due) x.fn();
  redraw();
  save();
}

// Timed events of the scenario, counted from the server's start and fired
// once each, also across reloads.
function scheduleEvents(elapsedMs) {
  const events = game.scenario.events || [];
  events.forEach((e, i) => {
    if (game.state.fired.includes(i)) return;
    const wait = Math.max(0, scaled(e.at) - elapsedMs);
    game.timers.push({
      at: now() + wait,
      fn: () => {
        if (game.state.fired.includes(i)) return;
        game.state.fired.push(i);
        fireEvent(e);
      },
    });
  });
}

function newUi() {
  return { windows: [], trip: null, tripCount: 0, questScroll: 0, bagPage: 0, trialPage: 0,
           trialStage: 0, fighting: null };
}

// Reads a JSON file of the server while the page loads, so that the first
// frame is drawn before the page counts as loaded.
function getJson(url) {
  const xhr = new XMLHttpRequest();
  xhr.open('GET', url, false);
  xhr.send();
  if (xhr.status !== 200) throw new Error(url + ': ' + xhr.status);
  return JSON.parse(xhr.responseText);
}

function start() {
  game.font = getJson('/game/font.json');
  game.ui = newUi();
  const params = new URLSearchParams(location.search);
  if (params.has('shot')) {
    game.shot = true;
    game.scenario = { events: [] };
    game.state = initialState({});
  } else {
    const reply = getJson('/api/state');
    game.scenario = reply.scenario;
    game.state = reply.state || initialState(reply.scenario);
    // Loading the page again is how the player reconnects.
    game.state.disconnected = false;
    scheduleEvents(reply.elapsedMs);
    resumeTimers();
    save();
    record('load', {});
  }
  game.debug = params.has('debug');
  redraw();
  setInterval(tick, 20);
  game.ready = true;
  for (const [p, right] of earlyClicks.splice(0)) handleClick(p, right);
}

// Used by page shots and tests: put the game into a named screen.
window.practice = {
  game,
  show(name) {
    SHOTS[name]();
    redraw();
    return JSON.stringify(game.layout);
  },
  layout() {
    return JSON.stringify(game.layout);
  },
  isReady() {
    return game.ready;
  },
  // For tests: a click at a client point, the game's clock run forward past
  // every pending reaction, and the state.
  click(x, y, right) {
    return handleClick({ x, y }, !!right);
  },
  fastForward() {
    for (let round = 0; round < 100 && game.timers.length; round++) {
      const due = game.timers;
      game.timers = [];
      for (const t of due) t.fn();
    }
    redraw();
    save();
  },
  state() {
    return JSON.stringify(game.state);
  },
};
