'use strict';
// Named screens for page shots: each puts a fresh game into one screen with
// every text and picture that the assistant looks for there.

function shotState(patch) {
  game.state = initialState(patch || {});
  game.ui = newUi();
  return game.state;
}

function withQuest(key, state, done) {
  const q = game.state.quests[key];
  q.cur = state ? { state } : null;
  if (done !== undefined) q.done = done;
}

const SHOTS = {
  hud() { shotState({}).peace = true; },
  'hud-war'() { shotState({}); },
  shake() { shotState({}).shake = true; },
  disconnect() { shotState({}).disconnected = true; },
  welfare() { shotState({}); openWindow('welfare', { tab: 0 }); },
  guild() { shotState({ chores: { prayers: 0 } }); openWindow('guild', {}); openWindow('prayer', {}); },
  pet() { shotState({}); openWindow('pet', { tab: 1 }); },
  quests() {
    shotState({ extraGroups: [{ name: '主线任务', entries: ['送信', '收集材料'] },
                              { name: '支线任务', entries: ['击败怪物', '送信'] }],
                collapsed: ['支线任务'] });
    withQuest('sect', 'open');
    withQuest('escort', 'ready');
    withQuest('pavilion', 'open');
    withQuest('refinement', 'ready');
    withQuest('token', 'open');
    withQuest('guild', 'ready');
    game.state.extraGroups.push({ name: '活动任务', entries: ['送信', '击败怪物'] });
    openWindow('quests', { tab: 0 });
  },
  'quests-end'() {
    SHOTS.quests();
    game.ui.questScroll = 100;
  },
  // The guild group collapsed: the last group the walk looks for shows its expander.
  'quests-collapsed'() {
    SHOTS.quests();
    game.state.collapsed.push('帮派任务');
  },
  travel() { shotState({}); withQuest('sect', 'open'); openWindow('travel', { quest: 'sect' }); },
  daily() {
    shotState({ quests: { sect: { done: 10 }, escort: { done: 3 }, pavilion: { done: 3 },
                          refinement: { done: 3 }, token: { done: 5 }, guild: { done: 1 } } });
    openWindow('daily', { tab: 0 });
  },
  'daily-weekly'() { shotState({ quests: { beast: { done: 3 } } }); openWindow('daily', { tab: 1 }); },
  sect() {
    shotState({ quests: { sect: { done: 10, current: 'ready' } } });
    openWindow('sect', {});
  },
  'sect-refresh'() { shotState({}); openWindow('sect', {}); openWindow('sectPrompt', { kind: 'refresh' }); },
  'sect-orange'() { shotState({}); openWindow('sect', {}); openWindow('sectPrompt', { kind: 'orange' }); },
  'sect-items'() { shotState({}); openWindow('sect', {}); openWindow('sectPrompt', { kind: 'items' }); },
  escort() { shotState({}); openWindow('escort', { stage: 0 }); },
  'escort-notice'() { shotState({}); openWindow('escort', { stage: 1 }); openWindow('escortNotice', {}); },
  'escort-hand-in'() { shotState({}); withQuest('escort', 'ready'); openWindow('escortHandIn', {}); },
  'npc-pavilion-open'() { shotState({}); withQuest('pavilion', 'open'); openWindow('npc', { kind: 'pavilion' }); },
  'npc-pavilion-ready'() { shotState({}); withQuest('pavilion', 'ready'); openWindow('npc', { kind: 'pavilion' }); },
  'npc-pavilion-accept'() { shotState({}); openWindow('npc', { kind: 'pavilion' }); },
  'npc-refinement-ready'() {
    shotState({}); withQuest('refinement', 'ready'); openWindow('npc', { kind: 'refinement' });
  },
  'npc-refinement-open'() {
    shotState({}); withQuest('refinement', 'open'); openWindow('npc', { kind: 'refinement' });
  },
  'npc-refinement-accept'() { shotState({}); openWindow('npc', { kind: 'refinement' }); },
  'npc-guild-none'() { shotState({}); openWindow('npc', { kind: 'guild' }); },
  'npc-beast'() { shotState({}); openWindow('npc', { kind: 'beast' }); },
  'token-choose'() { shotState({}); withQuest('token', 'open'); openWindow('token', { tab: 1 }); },
  'token-prompt'() { shotState({}); openWindow('token', { tab: 1 }); openWindow('tokenPrompt', {}); },
  'token-notice'() {
    shotState({}); openWindow('token', { tab: 1 }); openWindow('tokenNotice', { message: '已接取任务' });
  },
  'token-hand-in'() { shotState({}); withQuest('token', 'open'); openWindow('token', { tab: 2 }); },
  trial() { shotState({ quests: { trial: { done: 10 } } }); openWindow('trial', {}); },
  'trial-locked'() {
    shotState({ quests: { trial: { maxStage: 3 } } });
    game.ui.trialStage = 5;
    openWindow('trial', {});
  },
  'trial-reward'() { shotState({}).loc = 'trial'; openWindow('trialReward', {}); },
  'beast-again'() { shotState({}); openWindow('again', {}); },
  bag() {
    shotState({ bag: { maps: [{ page: 0, slot: 6, colour: '1b6928' }] } });
    openWindow('bag', {});
  },
  'map-view'() {
    shotState({ bag: { maps: [{ page: 0, slot: 6, colour: '1b6928' }] } });
    openWindow('bag', {});
    openWindow('mapView', { item: game.state.bag[0] });
  },
  vault() { const s = shotState({}); s.loc = 'vault'; s.vault = { phase: 'fight' }; },
  'vault-chest'() {
    const s = shotState({}); s.loc = 'vault'; s.vault = { phase: 'chest-open' }; openWindow('vaultChest', {});
  },
  'vault-ended'() { const s = shotState({}); s.loc = 'vault'; s.vault = { phase: 'ended' }; },
  'warehouse-map'() {
    const s = shotState({});
    s.pos = { region: 'town', x: WAREHOUSE_POINT[0], y: WAREHOUSE_POINT[1] };
    openWindow('worldMap', { mode: 'local' });
  },
  keeper() {
    const s = shotState({ hidePlayers: true });
    s.pos = { region: 'town', x: WAREHOUSE_POINT[0], y: WAREHOUSE_POINT[1] };
  },
  warehouse() {
    shotState({ warehouse: [{ tab: 0, slot: 2, colour: '2f584a' }] });
    openWindow('warehouse', { tab: 0 });
  },
};
