'use strict';
// The game's windows. Each entry draws itself (and its clicks) from the
// window record; `npc` marks a conversation, which ends when a HUD window
// opens.

const QUEST_ROWS_VISIBLE = 17;
const QUEST_ROW_TOP = 207;
const QUEST_ROW_STEP = 18;
const QUEST_HEADER_X = 185;
const THUMB_TOP = 237;
const THUMB_END = 480;

// The rows of the quest list: groups in a fixed order, each a header and,
// when expanded, its entries.
function questRows() {
  const s = game.state;
  const groups = [];
  const single = (key, header, desc) => {
    const q = s.quests[key];
    if (q.cur) groups.push({ header, entries: [{ key, label: desc, white: false, state: q.cur.state }] });
  };
  single('sect', '师门任务', '击败怪物');
  single('escort', '循环任务', '运镖');
  const practice = [];
  for (const [key, label] of [['pavilion', '聚宝阁'], ['refinement', '千锤百炼']]) {
    const q = s.quests[key];
    if (q.cur) practice.push({ key, label, white: true, state: q.cur.state });
  }
  if (practice.length) groups.push({ header: '修行任务', entries: practice });
  single('token', '天道令任务', '送信');
  single('guild', '帮派任务', '收集材料');
  for (const g of s.extraGroups) {
    groups.push({ header: g.name, entries: g.entries.map((e) => ({ label: e, white: false, state: null })) });
  }
  const rows = [];
  for (const g of groups) {
    const collapsed = s.collapsed.includes(g.header);
    rows.push({ kind: 'header', group: g.header, collapsed });
    if (!collapsed) for (const e of g.entries) rows.push(Object.assign({ kind: 'entry' }, e));
  }
  return rows;
}

function drawQuestWindow(w) {
  frame(150, 170, 380, 530, '任务', 'quests');
  button(170, 184, 230, 199, '已接', 'quests:tab-accepted', () => { w.tab = 0; },
         w.tab === 0 ? COLOURS.heading : COLOURS.label);
  button(235, 184, 290, 199, '可接', 'quests:tab-available', () => { w.tab = 1; });
  if (w.tab !== 0) {
    text('可以接的任务', 180, 230, COLOURS.label);
    return;
  }
  const rows = questRows();
  const maxScroll = Math.max(0, rows.length - QUEST_ROWS_VISIBLE);
  game.ui.questScroll = Math.min(game.ui.questScroll, maxScroll);
  const first = game.ui.questScroll;
  for (let i = 0; i < QUEST_ROWS_VISIBLE && first + i < rows.length; i++) {
    const row = rows[first + i];
    const y = QUEST_ROW_TOP + i * QUEST_ROW_STEP;
    if (row.kind === 'header') {
      const pic = row.collapsed ? 'expand' : 'collapse';
      const ex = QUEST_HEADER_X - (gameUpdated() ? 24 : 16);
      picture(pic, ex, y, row.collapsed ? '任务+' : '任务-');
      hotspot(ex, y, ex + 10, y + 10, 'quests:expander:' + row.group, () => {
        const c = game.state.collapsed;
        if (c.includes(row.group)) c.splice(c.indexOf(row.group), 1);
        else c.push(row.group);
      });
      text(row.group, QUEST_HEADER_X, y, COLOURS.header);
    } else {
      const entry = text(row.label, QUEST_HEADER_X + 8, y, row.white ? COLOURS.white : COLOURS.label);
      if (row.key) {
        hotspot(entry.x1, entry.y1, entry.x2, entry.y2, 'quests:entry:' + row.key,
                () => openWindow('travel', { quest: row.key }));
      }
      if (row.state) {
        // The state text hangs on the entry's first character, whose top the
        // walk takes as the row's top.
        const st = text(row.state === 'ready' ? '可提交' : '未完成', QUEST_HEADER_X + 60, entry.chars[0].y1,
                        row.state === 'ready' ? COLOURS.green : COLOURS.red);
        hotspot(st.x1, st.y1, st.x2, st.y2, 'quests:state:' + row.key,
                () => openWindow('travel', { quest: row.key }));
      }
    }
  }
  // Scroll track with its arrows; the thumb shows only when the list is
  // longer than the view.
  rect(362, 235, 372, 493, '#1a140e');
  rect(362, 221, 372, 233, BG.button, BG.buttonEdge);
  hotspot(362, 221, 372, 233, 'quests:scroll-up', () => {
    game.ui.questScroll = Math.max(0, game.ui.questScroll - 1);
  });
  rect(362, 503, 372, 517, BG.button, BG.buttonEdge);
  hotspot(362, 503, 372, 517, 'quests:scroll-down', () => {
    game.ui.questScroll = Math.min(maxScroll, game.ui.questScroll + 1);
  });
  if (maxScroll > 0) {
    const y = THUMB_TOP + Math.round((THUMB_END - THUMB_TOP) * first / maxScroll);
    picture('thumb', 363, y, '滚动条');
  }
}

function drawTravel(w) {
  frame(430, 300, 700, 380, '前往任务地点', 'travel', BG.popup);
  const key = w.quest;
  // The fast-travel button: a picture of its own.
  rect(598, 336, 639, 351, '#2f6fb0', '#173a60');
  text('筋斗云', 603, 338, '#ffe9a8');
  game.layout.push({ picture: '筋斗云', x1: 598, y1: 336, x2: 639, y2: 351 });
  hotspot(598, 336, 639, 351, 'travel:cloud', () => { closeWindow('travel'); goToQuestTarget(key, true); });
  button(538, 337, 580, 353, '前往', 'travel:walk', () => { closeWindow('travel'); goToQuestTarget(key, false); });
}

function dailyRow(key, label, counterX, counterY) {
  const q = game.state.quests[key];
  const y = QUESTS[key].row;
  text(label, 262, y - 6, COLOURS.label);
  text(q.done + '/' + QUESTS[key].total, counterX, counterY, COLOURS.counter);
  text('前往', 524, y - 6, COLOURS.link);
  hotspot(520, y - 8, 550, y + 8, 'daily:go:' + key, () => goToNpc(QUESTS[key].npc, false));
  rect(570, y - 7, 590, y + 7, '#2f6fb0', '#173a60');
  rect(575, y - 2, 585, y + 2, '#ffe9a8');
  hotspot(570, y - 7, 590, y + 7, 'daily:cloud:' + key, () => goToNpc(QUESTS[key].npc, true));
}

function drawDaily(w) {
  frame(240, 140, 625, 420, '活动', 'daily');
  button(262, 160, 302, 176, '日常', 'daily:tab-daily', () => { w.tab = 0; });
  button(332, 160, 372, 176, '周常', 'daily:tab-weekly', () => { w.tab = 1; });
  if (w.tab === 0) {
    dailyRow('sect', '师门任务', 449, 219);
    dailyRow('escort', '运镖任务', 458, 252);
    dailyRow('pavilion', '聚宝阁任务', 458, 285);
    dailyRow('refinement', '百炼任务', 458, 316);
    dailyRow('token', '天道令任务', 458, 348);
    dailyRow('guild', '帮派任务', 458, 376);
  } else {
    const q = game.state.quests.beast;
    text('圣兽山', 262, 219, COLOURS.label);
    text(q.done + '/' + QUESTS.beast.total, 458, 222, COLOURS.counter);
    text('前往', 514, 219, COLOURS.link);
    hotspot(512, 217, 540, 233, 'daily:go:beast', () => goToNpc('beast', false));
  }
}

function welfareButton(key, x, y) {
  const c = game.state.chores;
  if (c[key]) {
    rect(x - 4, y - 3, x + 27, y + 14, BG.button, BG.buttonEdge);
    text('领取', x, y, COLOURS.white);
    hotspot(x - 4, y - 3, x + 27, y + 14, 'welfare:' + key, () => {
      if (key === 'offline') {
        confirmPopup('离线经验', () => { c.offline = false; chore('offline'); });
      } else {
        c[key] = false;
        chore(key);
      }
    });
  } else {
    text('已领', x, y, COLOURS.dim);
  }
}

function drawWelfare(w) {
  frame(250, 160, 640, 510, null, 'welfare');
  button(255, 167, 300, 183, '奖励', 'welfare:tab-rewards', () => { w.tab = 0; });
  button(305, 167, 350, 183, '公告', 'welfare:tab-news', () => { w.tab = 1; });
  if (w.tab !== 0) {
    text('欢迎来到游戏', 270, 220, COLOURS.label);
    return;
  }
  text('登录奖励', 262, 250, COLOURS.label);
  welfareButton('login1', 339, 276);
  welfareButton('login2', 339, 342);
  text('离线经验', 262, 460, COLOURS.label);
  welfareButton('offline', 341, 484);
  text('副本补偿', 480, 250, COLOURS.label);
  welfareButton('dungeon1', 571, 276);
  welfareButton('dungeon2', 571, 361);
}

function drawConfirm(w) {
  frame(400, 380, 560, 430, null, null, BG.popup);
  text(w.message, 410, 386, COLOURS.label);
  button(450, 403, 492, 425, '确定', 'confirm:ok', () => {
    closeWindow('confirm');
    if (w.onOk) w.onOk();
  });
}

function drawGuild(w) {
  frame(165, 192, 800, 540, null, 'guild');
  text('帮', 181, 203, COLOURS.heading);
  text('派', 198, 203, COLOURS.heading);
  hotspot(585, 194, 615, 206, 'guild:back', () => closeWindow('prayer'));
  text('返回', 588, 195, COLOURS.label);
  button(745, 305, 795, 325, '福利', 'guild:welfare', () => {
    const c = game.state.chores;
    if (c.guildWelfare) confirmPopup('帮派福利', () => { c.guildWelfare = false; chore('guild-welfare'); });
  });
  button(695, 490, 745, 510, '祈福', 'guild:prayer', () => openWindow('prayer', {}));
}

function drawPrayer() {
  frame(470, 295, 735, 525, null, null);
  text('剩余次数', 620, 316, COLOURS.label);
  text(String(game.state.chores.prayers), 700, 316, COLOURS.white);
  button(480, 470, 530, 490, '祈福', 'prayer:pray', () => {
    const c = game.state.chores;
    if (c.prayers > 0) { c.prayers -= 1; chore('guild-prayer'); }
  });
}

function drawPet(w) {
  frame(115, 170, 620, 470, null, 'pet');
  text('宠', 128, 181, COLOURS.heading);
  text('物', 145, 181, COLOURS.heading);
  button(525, 190, 575, 210, '砸蛋', 'pet:tab-egg', () => { w.tab = 1; });
  if (w.tab !== 1) return;
  rect(310, 390, 360, 440, '#e0d0b0', '#806040');
  hotspot(310, 390, 360, 440, 'pet:egg', () => {
    const c = game.state.chores;
    if (c.petEgg) confirmPopup('砸蛋', () => { c.petEgg = false; chore('pet-egg'); });
  });
}

function bagSlot(i) {
  return { x: 578 + (i % 5) * 46, y: 212 + Math.floor(i / 5) * 48 };
}

function drawBag() {
  frame(560, 180, 830, 490, '背包', 'bag');
  button(752, 189, 782, 205, '整理', 'bag:sort', null);
  button(786, 189, 812, 205, '道具', 'bag:items', null);
  const page = game.ui.bagPage;
  for (let i = 0; i < BAG_SLOTS; i++) {
    const p = bagSlot(i);
    rect(p.x, p.y, p.x + 39, p.y + 39, BG.slot, BG.slotEdge);
    hotspot(p.x, p.y, p.x + 39, p.y + 39, 'bag:slot', null, null);
    const holdsMap = game.state.bag.some((m) => m.page === page && m.slot === i);
    if (!holdsMap && (i * 7 + page * 3) % 11 === 2) rect(p.x + 12, p.y + 10, p.x + 27, p.y + 29, '#3a7a3a', '#204020');
  }
  for (const item of game.state.bag) {
    if (item.page !== page) continue;
    const p = bagSlot(item.slot);
    picture('map', p.x + 14, p.y + 14, '藏宝图');
    hotspot(p.x, p.y, p.x + 39, p.y + 39, 'bag:map', null, () => useMap(item));
  }
  [650, 680, 715, 750].forEach((x, i) => {
    button(x - 10, 462, x + 10, 478, String(i + 1), 'bag:page', () => { game.ui.bagPage = i; },
           i === page ? COLOURS.heading : COLOURS.label);
  });
}

function useMap(item) {
  record('map-used', { colour: item.colour });
  openWindow('mapView', { item });
}

function drawMapView(w) {
  frame(8, 180, 240, 530, null, 'mapView');
  const colour = '#' + w.item.colour;
  rect(12, 188, 236, 498, colour);
  ctx.fillStyle = '#202020';
  for (let i = 0; i < 6; i++) ctx.fillRect(60 + i * 28, 250 + (i % 2) * 40, 14, 3);
  button(70, 505, 126, 521, '挖宝', 'map:dig', () => dig(w.item));
}

function dig(item) {
  const site = siteOf(item.colour);
  const p = game.state.pos;
  const here = site && game.state.loc === 'town' && p.region === site.region &&
               Math.abs(p.x - site.x) <= 4 && Math.abs(p.y - site.y) <= 4;
  if (!here) {
    record('dig-elsewhere', { colour: item.colour });
    return;
  }
  game.state.bag = game.state.bag.filter((m) => m !== item);
  record('dig', { colour: item.colour, region: site.region, x: site.x, y: site.y });
  if (item.vault) {
    closeWindow('mapView');
    closeWindow('bag');
    game.state.loc = 'vault';
    game.state.vault = { phase: 'arrived' };
    record('vault', { what: 'entered' });
  }
}

function drawWorldMap(w) {
  frame(150, 150, 760, 560, '地图', 'worldMap');
  button(250, 158, 290, 174, '世界', 'map:world', () => { w.mode = 'world'; });
  text('坐标', 340, 173, COLOURS.label);
  text(coordinates(), 381, 172, COLOURS.white, 0);
  rect(160, 180, 750, 555, '#2a3a2a', '#506050');
  if (game.state.loc === 'vault') {
    text('仙王宝库', 300, 300, COLOURS.label);
    hotspot(160, 180, 750, 555, 'map:vault', () => {
      closeWindow('worldMap');
      walkTo({ vaultBoss: true }, () => {
        if (game.state.vault) game.state.vault.phase = 'boss';
        openWindow('startFight', { kind: 'vault' });
      }, false);
    });
    return;
  }
  if (w.mode === 'world') {
    hotspot(160, 180, 750, 555, 'map:world-area', null);
    SITE_TABLES.forEach((t, i) => {
      const [x, y] = t.region;
      rect(x - 6, y - 6, x + 6, y + 6, '#806020', '#e0c060');
      hotspot(x - 6, y - 6, x + 6, y + 6, 'map:region:' + i, () => { w.mode = 'region'; w.region = i; });
    });
    const [tx, ty] = TOWN_POINT;
    rect(tx - 6, ty - 6, tx + 6, ty + 6, '#205080', '#60a0e0');
    hotspot(tx - 6, ty - 6, tx + 6, ty + 6, 'map:region:town', () => { w.mode = 'region'; w.region = 'town'; });
    return;
  }
  const region = w.mode === 'region' ? w.region : game.state.pos.region;
  text(region === 'town' ? '天庭' : '区域' + (region + 1), 170, 190, COLOURS.label);
  if (region === 'town') text('仓库', WAREHOUSE_POINT[0] - 10, WAREHOUSE_POINT[1] - 20, COLOURS.label);
  hotspot(160, 180, 750, 555, 'map:point', (p) => {
    const target = { region, x: p.x, y: p.y };
    record('walk', target);
    const arrive = () => { game.state.pos = target; game.ui.atNpc = null; record('arrived', target); };
    walkTo(target, arrive, false);
    openWindow('cloudHop', { x: p.x, y: p.y, target, arrive });
    later(2000, () => closeWindow('cloudHop'));
  });
}

function coordinates() {
  if (atWarehouse()) return '7300,3900';
  const p = game.state.pos;
  return (1000 + p.x * 3) + ',' + (1000 + p.y * 3);
}

function drawCloudHop(w) {
  rect(w.x + 4, w.y + 4, w.x + 24, w.y + 18, '#2f6fb0', '#173a60');
  hotspot(w.x + 4, w.y + 4, w.x + 24, w.y + 18, 'map:cloud', () => {
    closeWindow('cloudHop');
    walkTo(w.target, w.arrive, true);
  });
}

function drawKeeper() {
  frame(390, 270, 770, 460, '仓库管理员', null, BG.npc);
  button(440, 382, 520, 398, '打开仓库', 'keeper:open', () => {
    closeWindow('keeper');
    openWindow('warehouse', { tab: 0 });
  });
}

function warehouseSlot(i) {
  return { x: 318 + (i % 5) * 46, y: 215 + Math.floor(i / 5) * 46 };
}

function drawWarehouse(w) {
  frame(300, 190, 620, 445, '仓库', 'warehouse');
  for (let i = 0; i < WAREHOUSE_SLOTS; i++) {
    const p = warehouseSlot(i);
    rect(p.x, p.y, p.x + 39, p.y + 39, BG.slot, BG.slotEdge);
  }
  for (const item of game.state.warehouse) {
    if (item.tab !== w.tab) continue;
    const p = warehouseSlot(item.slot);
    picture('map', p.x + 14, p.y + 14, '藏宝图');
    hotspot(p.x, p.y, p.x + 39, p.y + 39, 'warehouse:map', null, () => takeFromWarehouse(item));
  }
  [340, 375, 410, 445, 480].forEach((x, i) => {
    button(x - 13, 412, x + 13, 428, String(i + 1), 'warehouse:tab', () => { w.tab = i; },
           i === w.tab ? COLOURS.heading : COLOURS.label);
  });
  button(520, 412, 565, 428, '整理', 'warehouse:sort', null);
}

function takeFromWarehouse(item) {
  const s = game.state;
  if (s.bag.length >= s.bagCapacity) {
    record('take-refused', { colour: item.colour });
    return;
  }
  const used = new Set(s.bag.map((m) => m.page * BAG_SLOTS + m.slot));
  let free = 0;
  while (used.has(free)) free++;
  s.warehouse = s.warehouse.filter((m) => m !== item);
  s.bag.push({ page: Math.floor(free / BAG_SLOTS), slot: free % BAG_SLOTS, colour: item.colour, vault: item.vault });
  record('take', { colour: item.colour });
}
