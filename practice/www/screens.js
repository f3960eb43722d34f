'use strict';
// The game's content: its starting state, the world with its HUD, and every
// window, dialog and popup, each with the clicks it answers.

const QUESTS = {
  sect: { name: '师门任务', total: 10, npc: 'sect', row: 225 },
  escort: { name: '运镖任务', total: 3, npc: 'escort', row: 255 },
  pavilion: { name: '聚宝阁任务', total: 3, npc: 'pavilion', row: 285 },
  refinement: { name: '百炼任务', total: 3, npc: 'refinement', row: 315 },
  token: { name: '天道令任务', total: 5, npc: 'token', row: 350 },
  guild: { name: '帮派任务', total: 1, npc: 'guild', row: 380 },
  trial: { name: '试炼之路', total: 10 },
  beast: { name: '圣兽山', total: 3, npc: 'beast' },
};

// Where treasure lies: the colour of a map's picture names its region (the
// point of the region on the world map) and its dig point.
const SITE_TABLES = [
  { region: [622, 366], sites: { '1b6928': [470, 441], '2f584a': [286, 380], '1a3f20': [501, 298],
    '2d6c32': [240, 245], '60af35': [417, 331], '3d652f': [553, 418], '1e4948': [234, 521],
    '155514': [600, 315], '4e9647': [283, 424] } },
  { region: [168, 338], sites: { '836335': [574, 400], 'd3cbb9': [410, 288], '46210a': [194, 523],
    'c5a76c': [584, 225], '6a4c21': [633, 489], '755e2d': [270, 236], 'a4782e': [304, 387] } },
  { region: [278, 398], sites: { '2a8096': [470, 546], '397cae': [311, 230], '2d63a4': [340, 536],
    '0c3216': [507, 323], '26394d': [394, 353], '275042': [479, 412] } },
  { region: [578, 437], sites: { 'e8c7bb': [445, 356], '1f181b': [315, 431], 'f4de86': [455, 239],
    '161828': [216, 524], 'b396a8': [310, 265], '5b5f75': [482, 493] } },
  { region: [341, 495], sites: { '1a241c': [220, 447], '253526': [560, 406], '0e1518': [392, 346],
    '7fa082': [563, 321], 'b98f42': [384, 254], '4a2736': [459, 487] } },
  { region: [373, 322], sites: { '759b27': [511, 385], '71703b': [346, 336], '727a28': [284, 531],
    '7e955f': [451, 272], '33533e': [553, 544], '6f7a27': [465, 446] } },
];
const TOWN_POINT = [440, 380];
const WAREHOUSE_POINT = [602, 411];

function siteOf(colour) {
  for (let i = 0; i < SITE_TABLES.length; i++) {
    const site = SITE_TABLES[i].sites[colour];
    if (site) return { region: i, x: site[0], y: site[1] };
  }
  return null;
}

const DEFAULT_DELAYS = { walk: 1500, fight: 3000, escort: 3000, trialFight: 3000, beastFight: 3000,
                         vaultBoss: 3000, vaultEnd: 20000 };
const BAG_SLOTS = 25;
const WAREHOUSE_SLOTS = 20;

function initialState(sc) {
  const quests = {};
  for (const key of Object.keys(QUESTS)) {
    const q = (sc.quests || {})[key] || {};
    quests[key] = { done: q.done || 0, cur: q.current ? { state: q.current } : null };
  }
  const sq = (sc.quests || {});
  quests.sect.prompts = ((sq.sect || {}).prompts || []).slice();
  quests.token.cards = ((sq.token || {}).cards || [true, true, true, true]).slice();
  quests.trial.maxStage = (sq.trial || {}).maxStage || 80;
  const chores = Object.assign({ login1: true, login2: true, offline: true, dungeon1: true, dungeon2: true,
                                 guildWelfare: true, prayers: 3, petEgg: true }, sc.chores || {});
  const bag = [];
  const bagSpec = sc.bag || {};
  (bagSpec.maps || []).forEach((m, i) => {
    bag.push({ page: m.page !== undefined ? m.page : 0, slot: m.slot !== undefined ? m.slot : 3 + i,
               colour: m.colour, vault: !!m.vault });
  });
  const warehouse = (sc.warehouse || []).map((m, i) => ({ tab: m.tab || 0,
    slot: m.slot !== undefined ? m.slot : i, colour: m.colour, vault: !!m.vault }));
  return {
    timeScale: sc.timeScale || 1,
    delays: Object.assign({}, DEFAULT_DELAYS, sc.delays || {}),
    peace: !!sc.peace,
    hidePlayers: !!sc.hidePlayers,
    auto: false,
    chores,
    online: { ready: sc.onlineReward !== false },
    loc: 'town',
    pos: { region: 'town', x: TOWN_POINT[0], y: TOWN_POINT[1] },
    quests,
    collapsed: (sc.collapsed || []).slice(),
    extraGroups: (sc.extraGroups || []).map((g) => ({ name: g.name, entries: g.entries || [] })),
    bag,
    bagCapacity: bagSpec.capacity !== undefined ? bagSpec.capacity : 100,
    warehouse,
    fired: [],
    disconnected: false,
    shake: false,
    vault: null,
  };
}

function fireEvent(e) {
  const s = game.state;
  if (e.type === 'shake') s.shake = true;
  else if (e.type === 'disconnect') { s.disconnected = true; record('disconnect-shown', {}); }
  else if (e.type === 'onlineReward') s.online.ready = true;
}

function questRecord(key, what) {
  const q = game.state.quests[key];
  record('quest', { quest: QUESTS[key].name, what, done: q.done, total: QUESTS[key].total });
}

function chore(name) {
  record('chore', { chore: name });
}

// ---- the world and its HUD ----

const LOCATIONS = {
  town: { ch: '天', name: '天庭', bg: BG.town },
  trial: { ch: '试', name: '试炼之路', bg: BG.trial },
  vault: { ch: '仙', name: '仙王宝库', bg: BG.vault },
  beast: { ch: '圣', name: '圣兽山', bg: BG.beast },
};

function hudButton(x1, y1, x2, y2, label, name, fn) {
  rect(x1, y1, x2, y2, BG.hud, BG.hudEdge);
  const lay = layoutText(label, 1);
  text(label, x1 + Math.floor((x2 - x1 + 1 - lay.width) / 2), y1 + Math.floor((y2 - y1 + 1 - lay.height) / 2),
       COLOURS.label);
  hotspot(x1, y1, x2, y2, name, fn);
}

function atWarehouse() {
  const p = game.state.pos;
  return game.state.loc === 'town' && p.region === 'town' &&
         Math.abs(p.x - WAREHOUSE_POINT[0]) <= 4 && Math.abs(p.y - WAREHOUSE_POINT[1]) <= 4;
}

function drawWorld() {
  const s = game.state;
  const loc = LOCATIONS[s.loc];
  ctx.fillStyle = loc.bg;
  ctx.fillRect(OFFSET_X, OFFSET_Y, 1007, 635);
  // A little scenery so the screen is not flat.
  ctx.fillStyle = '#2e4438';
  for (let i = 0; i < 12; i++) ctx.fillRect(60 + i * 80, 600 - (i % 3) * 20, 40, 8);

  // Location: one character in a box, the full name beside it.
  rect(864, 55, 888, 74, '#101820', '#506070');
  text(loc.ch, 868, 59, COLOURS.white);
  text(loc.name, 894, 60, COLOURS.label);

  // Fight mode.
  rect(44, 116, 80, 134, '#101820', '#506070');
  text(s.peace ? '和平' : '全体', gameUpdated() ? 55 : 47, 119, COLOURS.white);
  hotspot(44, 116, 80, 134, 'hud:mode', () => { game.ui.modeMenu = !game.ui.modeMenu; });
  if (game.ui.modeMenu) {
    rect(84, 134, 150, 150, BG.popup, BG.windowEdge);
    text('和平模式', 90, 137, COLOURS.label);
    hotspot(84, 134, 150, 150, 'mode:peace', () => {
      game.ui.modeMenu = false;
      if (!s.peace) { s.peace = true; chore('peace'); }
    });
  }

  // Other players shown or hidden.
  picture(s.hidePlayers ? 'screenOff' : 'screenOn', 969, 208, s.hidePlayers ? null : '屏');
  hotspot(966, 205, 977, 217, 'hud:hide-players', () => {
    s.hidePlayers = !s.hidePlayers;
    if (s.hidePlayers) chore('hide-players');
  });

  hudButton(828, 100, 856, 126, '活动', 'hud:daily', () => openFromHud('daily', { tab: 0 }));
  hudButton(826, 142, 854, 168, '福利', 'hud:welfare', () => openFromHud('welfare', { tab: 0 }));
  const questsX = gameUpdated() ? 848 : 808;
  hudButton(questsX, 238, questsX + 26, 262, '任务', 'hud:quests', () => {
    if (!isOpen('quests')) openFromHud('quests', { tab: 1 });
  });
  hudButton(890, 210, 914, 234, '地图', 'hud:map', () => openFromHud('worldMap', { mode: 'local' }));
  hudButton(926, 213, 950, 237, '自动', 'hud:auto', () => { s.auto = !s.auto; });
  hudButton(742, 588, 768, 612, '试炼', 'hud:trial', () => openFromHud('trial', {}));
  hudButton(742, 632, 768, 658, '帮派', 'hud:guild', () => openFromHud('guild', {}));
  hudButton(653, 637, 679, 663, '宠物', 'hud:pet', () => openFromHud('pet', { tab: 0 }));
  hudButton(564, 633, 590, 659, '背包', 'hud:bag', () => { game.ui.bagPage = 0; openFromHud('bag', {}); });

  // Online reward.
  rect(772, 188, 798, 212, '#4a3a10', '#c0a040');
  text('奖', 780, 194, COLOURS.label);
  hotspot(772, 188, 798, 212, 'hud:online-reward', () => {
    if (s.online.ready) { s.online.ready = false; chore('online-reward'); }
  });
  if (s.online.ready) text('可领取', 768, 225, gameUpdated() ? COLOURS.updatedGreen : COLOURS.green);

  // The warehouse keeper stands at the warehouse; other players crowd him
  // until they are hidden.
  if (atWarehouse()) {
    picture('keeper', 660, 260, s.hidePlayers ? '仓管' : 'keeper-in-crowd');
    hotspot(660, 260, 675, 283, 'npc:keeper', () => openWindow('keeper', {}));
    if (!s.hidePlayers) {
      picture('player', 664, 266);
      hotspot(664, 266, 677, 280, 'player', null);
    }
  } else if (!s.hidePlayers) {
    picture('player', 300, 580);
    picture('player', 480, 560);
  }

  if (s.loc === 'vault') drawVaultWorld();
  if (s.shake) drawShake();
}

function drawShake() {
  frame(380, 285, 660, 372, null, null, BG.popup);
  text('摇', 393, 344, COLOURS.white);
  text('一次', 409, 344, COLOURS.label);
  button(615, 292, 655, 308, '领取', 'shake:claim', () => {
    game.state.shake = false;
    chore('shake');
  });
}

function drawDisconnectNotice() {
  hotspot(0, 0, 1100, 800, 'disconnect', null, null);
  rect(560, 360, 860, 440, BG.notice, '#c0c0c0');
  text('网络断开', 600, 372, COLOURS.label);
  text('请', 716, 396, COLOURS.white);
  text('重新连接', 732, 396, COLOURS.label);
}

// ---- travelling to quests and NPCs ----

function arriveAtNpc(npc) {
  game.ui.atNpc = npc;
  closeWindow('daily');
  if (npc === 'sect') openWindow('sect', {});
  else if (npc === 'escort') openWindow('escort', { stage: 0 });
  else if (npc === 'escortHandIn') openWindow('escortHandIn', {});
  else if (npc === 'token') openWindow('token', { tab: 1 });
  else openWindow('npc', { kind: npc });
}

function goToNpc(npc, instant) {
  if (game.ui.atNpc === npc && !game.ui.trip) instant = true;
  walkTo({ npc }, () => arriveAtNpc(npc), instant);
}

// A quest's target: where its monster is while it is open, its NPC when it
// can be handed in.
function goToQuestTarget(key, instant) {
  const q = game.state.quests[key];
  if (!q.cur) return;
  game.ui.atNpc = null;
  if (q.cur.state === 'ready') {
    walkTo({ npc: key }, () => arriveAtNpc(key === 'escort' ? 'escortHandIn' : QUESTS[key].npc), instant);
    return;
  }
  walkTo({ quest: key }, () => {
    if (key === 'escort') return;
    record('fight', { quest: QUESTS[key].name });
    later(game.state.delays.fight, () => {
      if (q.cur && q.cur.state === 'open') { q.cur.state = 'ready'; questRecord(key, 'ready'); }
    });
  }, instant);
}

function acceptQuest(key) {
  const q = game.state.quests[key];
  if (q.cur || q.done >= QUESTS[key].total) return false;
  q.cur = { state: 'open' };
  questRecord(key, 'accepted');
  if (key === 'escort') {
    later(game.state.delays.escort, () => {
      if (q.cur && q.cur.state === 'open') { q.cur.state = 'ready'; questRecord(key, 'ready'); }
    });
  }
  return true;
}

function handIn(key) {
  const q = game.state.quests[key];
  if (!q.cur || q.cur.state !== 'ready') return false;
  q.cur = null;
  q.done += 1;
  questRecord(key, 'handed-in');
  if (q.done === QUESTS[key].total) questRecord(key, 'finished');
  return true;
}

// A small popup with a message and an OK button around (470, 415).
function confirmPopup(message, onOk) {
  openWindow('confirm', { message, onOk });
}

// After a reload, things that were under way go on.
function resumeTimers() {
  const s = game.state;
  const escort = s.quests.escort;
  if (escort.cur && escort.cur.state === 'open') {
    later(s.delays.escort, () => {
      if (escort.cur && escort.cur.state === 'open') { escort.cur.state = 'ready'; questRecord('escort', 'ready'); }
    });
  }
  if (s.vault && s.vault.phase === 'fight') later(s.delays.vaultBoss, () => { if (s.vault) s.vault.phase = 'chest'; });
  if (s.vault && s.vault.phase === 'open') later(s.delays.vaultEnd, () => { if (s.vault) s.vault.phase = 'ended'; });
}
