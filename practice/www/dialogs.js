'use strict';
// NPC conversations, the quests' own windows, the trial and the scenes
// that fights happen in, and the table of all windows.

function npcFrame(name) {
  rect(390, 270, 770, 460, BG.npc, BG.npcEdge);
  hotspot(390, 270, 770, 460, 'npc:' + name, null);
  text(name, 398, 272, COLOURS.label);
}

function dialogButton(label, name, fn) {
  button(700, 428, 760, 450, null, name, fn);
  text(label, 716, 434, COLOURS.label);
}

function drawSect() {
  const q = game.state.quests.sect;
  rect(290, 125, 745, 510, BG.npc, BG.npcEdge);
  hotspot(290, 125, 745, 510, 'npc:sect', null);
  rect(455, 135, 494, 154, '#7a2a1a', '#e0b040');
  text('师门', 464, 139, '#f0d080');
  game.layout.push({ picture: '师门任务', x1: 455, y1: 135, x2: 494, y2: 154 });
  text('荒火', 300, 170, COLOURS.label);
  text('少侠有何事找我', 300, 200, COLOURS.label);
  if (q.cur && q.cur.state === 'ready') {
    rect(655, 435, 712, 456, BG.button, BG.buttonEdge);
    text('完成任务', 660, 440, COLOURS.white);
    hotspot(655, 435, 712, 456, 'sect:hand-in', () => handIn('sect'));
  }
  text('领取师门任务', 505, 361, COLOURS.link);
  hotspot(495, 357, 610, 375, 'sect:accept', () => {
    if (q.cur || q.done >= QUESTS.sect.total) return;
    if (q.prompts.length) openWindow('sectPrompt', { kind: q.prompts.shift() });
    else if (acceptQuest('sect')) closeWindow('sect');
  });
  if (game.ui.sectAnyQuest) {
    button(670, 251, 720, 267, '随意领取', 'sect:any', () => {
      game.ui.sectAnyQuest = false;
      if (acceptQuest('sect')) closeWindow('sect');
    });
  }
  if (q.done >= QUESTS.sect.total) {
    rect(693, 393, 716, 416, '#b03030', '#ffe0a0');
    text('十', 699, 399, '#ffe0a0');
    game.layout.push({ picture: '师门十次', x1: 693, y1: 393, x2: 716, y2: 416 });
  }
}

// The prompts the sect master may answer an accept with.
function drawSectPrompt(w) {
  frame(400, 340, 600, 425, null, null, BG.popup);
  const accept = () => { closeWindow('sectPrompt'); if (acceptQuest('sect')) closeWindow('sect'); };
  if (w.kind === 'refresh') {
    text('是', 441, 350, COLOURS.white);
    text('否一键刷新', 457, 350, COLOURS.label);
    button(455, 386, 490, 402, '确定', 'sect-prompt:refresh', accept);
  } else if (w.kind === 'orange') {
    text('可', 412, 350, COLOURS.white);
    text('接橙色任务', 428, 350, COLOURS.label);
    button(455, 400, 490, 414, '确定', 'sect-prompt:orange', accept);
  } else {
    text('道具', 454, 349, COLOURS.white);
    text('不足', 482, 349, COLOURS.label);
    button(530, 398, 565, 414, '确定', 'sect-prompt:items', () => {
      closeWindow('sectPrompt');
      game.ui.sectAnyQuest = true;
    });
  }
}

function drawEscort(w) {
  rect(340, 300, 700, 560, BG.npc, BG.npcEdge);
  hotspot(340, 300, 700, 560, 'npc:escort', null);
  text('徐林', 348, 304, COLOURS.label);
  if (w.stage === 0) {
    text('日', 436, 360, COLOURS.heading);
    text('常运镖', 449, 360, COLOURS.heading);
    hotspot(430, 356, 520, 373, 'escort:daily', () => { w.stage = 1; });
    return;
  }
  button(350, 336, 420, 352, '普通镖车', 'escort:cart', () => { w.cart = true; });
  button(590, 352, 645, 368, '接受', 'escort:accept', () => {
    if (acceptQuest('escort')) openWindow('escortNotice', {});
  });
  button(590, 532, 645, 548, '出发', 'escort:depart', () => {
    closeWindow('escort');
    confirmPopup('运镖开始', null);
  });
}

function drawEscortNotice() {
  frame(420, 244, 627, 300, '运镖须知', 'escortNotice', BG.popup);
  text('注意安全', 440, 270, COLOURS.label);
}

function drawEscortHandIn() {
  rect(340, 300, 760, 480, BG.npc, BG.npcEdge);
  hotspot(340, 300, 760, 480, 'npc:escort-hand-in', null);
  text('徐林', 348, 304, COLOURS.label);
  const q = game.state.quests.escort;
  if (q.cur && q.cur.state === 'ready') {
    text('完', 434, 360, COLOURS.heading);
    text('成运镖', 449, 360, COLOURS.heading);
  }
  button(700, 430, 745, 450, '交付', 'escort:hand-in', () => {
    if (handIn('escort')) {
      closeWindow('escortHandIn');
      openWindow('reward', {});
    }
  });
}

function drawReward() {
  frame(480, 370, 640, 425, '恭喜获得奖励', null, BG.popup);
  button(535, 400, 575, 416, '确定', 'reward:ok', () => closeWindow('reward'));
}

// The conversation with the NPC of the pavilion, refinement, guild and
// holy-beast quests: what it says depends on the quest's state.
function drawNpc(w) {
  const key = w.kind;
  const q = game.state.quests[key];
  const total = QUESTS[key].total;
  const row1 = (s) => text(s, /^\d/.test(s) ? 407 : 408, 285, COLOURS.white);
  const row2 = (s) => text(s, 410, 299, COLOURS.white);
  const option = (s) => text(s, 571, 374, COLOURS.heading);
  const close = () => closeWindow('npc');
  npcFrame({ pavilion: '聚宝阁', refinement: '千锤百炼', guild: '帮派管事', beast: '圣兽山守卫' }[key]);
  if (key === 'pavilion') {
    if (q.cur && q.cur.state === 'ready') {
      row2('谁能帮我送信');
      dialogButton('确定', 'npc:pavilion:hand-in', () => { handIn('pavilion'); close(); });
    } else if (!q.cur && q.done < total) {
      row2('手头有事情');
      dialogButton('确定', 'npc:pavilion:accept', () => { acceptQuest('pavilion'); close(); });
    } else {
      row1('仙友你好');
    }
  } else if (key === 'refinement') {
    if (q.cur && q.cur.state === 'ready') {
      row1('我来交接');
      button(700, 428, 760, 450, null, 'npc:refinement:hand-in', () => { handIn('refinement'); close(); });
      text('完', 708, 434, COLOURS.white);
      text('成', 724, 434, COLOURS.white);
    } else if (q.cur) {
      option('任务还没完成');
      dialogButton('确定', 'npc:refinement:close', close);
    } else if (q.done < total) {
      row2('天庭需要你的帮助');
      dialogButton('接受', 'npc:refinement:accept', () => { acceptQuest('refinement'); close(); });
    } else {
      row1('今日已满');
    }
  } else if (key === 'guild') {
    if (q.cur && q.cur.state === 'ready') {
      option('任务完成');
      dialogButton('确定', 'npc:guild:hand-in', () => { handIn('guild'); close(); });
    } else if (q.cur) {
      option('任务还没完成');
      dialogButton('确定', 'npc:guild:close', close);
    } else {
      row1('无任务在身');
      dialogButton('接受', 'npc:guild:accept', () => { if (!acceptQuest('guild')) close(); });
    }
  } else if (key === 'beast') {
    row1('30级以上才能参加');
    dialogButton('进入', 'npc:beast:enter', () => {
      close();
      if (q.done < total) {
        game.state.loc = 'beast';
        openWindow('startFight', { kind: 'beast' });
      }
    });
  }
}

function drawToken(w) {
  const q = game.state.quests.token;
  rect(230, 170, 770, 600, BG.npc, BG.npcEdge);
  hotspot(230, 170, 770, 600, 'npc:token', null);
  button(232, 173, 265, 188, '任务', 'token:tab-choose', () => { w.tab = 1; });
  button(300, 173, 337, 188, '提交', 'token:tab-hand-in', () => { w.tab = 2; });
  text('天', 268, 203, COLOURS.white);
  text('道令', 284, 203, COLOURS.label);
  const left = q.cur ? 0 : QUESTS.token.total - q.done;
  text('可接次数', 270, 576, COLOURS.label);
  text(left + '/5', 326, 576, COLOURS.white);
  if (w.tab === 1) {
    [720, 580, 440, 300].forEach((x, i) => {
      button(x - 40, 362, x + 40, 402, '接取', 'token:card' + (i + 1), () => {
        if (q.cur || !q.cards[i] || q.done >= QUESTS.token.total) {
          openWindow('tokenPrompt', {});
        } else if (acceptQuest('token')) {
          openWindow('tokenNotice', { message: '已接取任务' });
        }
      });
    });
  } else if (w.tab === 2) {
    if (q.cur && q.cur.state === 'open') {
      text('立', 696, 380, COLOURS.white);
      text('前往', 712, 380, COLOURS.label);
      hotspot(690, 374, 740, 394, 'token:go', () => goToQuestTarget('token', false));
    } else if (q.cur) {
      button(695, 372, 745, 388, '提交', 'token:hand-in', () => {
        if (handIn('token')) openWindow('tokenNotice', { message: '任务已完成' });
      });
    }
  }
}

function drawTokenPrompt() {
  frame(450, 300, 645, 375, null, null, BG.popup);
  picture(gameUpdated() ? 'closeUpdated' : 'close', 622, 303, 'close');
  hotspot(622, 303, 632, 313, 'token-prompt:close', () => closeWindow('tokenPrompt'));
  text('令', 531, 351, COLOURS.heading);
  text('已用完', 547, 351, COLOURS.label);
}

function drawTokenNotice(w) {
  frame(440, 325, 640, 425, null, null, BG.popup);
  text('您', 453, 334, COLOURS.white);
  text(w.message, 469, 334, COLOURS.label);
  button(455, 402, 485, 418, '确定', 'token-notice:ok', () => closeWindow('tokenNotice'));
}

const TRIAL_SLOTS = [280, 390, 510, 620, 730];

function drawTrial() {
  const q = game.state.quests.trial;
  frame(200, 230, 820, 580, '试炼之路', 'trial');
  text('妖', 552, 243, COLOURS.white);
  text('王挑战', 568, 243, COLOURS.label);
  text('今日次数', 525, 473, COLOURS.label);
  text(String(q.done), 577, 473, COLOURS.white);
  const page = game.ui.trialPage;
  if (page === 0) {
    rect(253, 513, 276, 536, '#2a5a8a', '#a0c0e0');
    text('一', 259, 524, '#ffe9a8');
    game.layout.push({ picture: '试炼之路第一关', x1: 253, y1: 513, x2: 276, y2: 536 });
  }
  TRIAL_SLOTS.forEach((x, i) => {
    const stage = page * 5 + i + 1;
    const chosen = game.ui.trialStage === stage;
    button(x - 35, 537, x + 35, 553, '第' + stage + '关', 'trial:stage', () => { game.ui.trialStage = stage; },
           chosen ? COLOURS.heading : COLOURS.label);
  });
  button(202, 537, 225, 553, '上', 'trial:previous', () => { game.ui.trialPage = Math.max(0, page - 1); });
  button(775, 537, 815, 553, '下', 'trial:next', () => { game.ui.trialPage = Math.min(15, page + 1); });
  const stage = game.ui.trialStage || 1;
  const open = stage <= q.maxStage;
  rect(440, 430, 560, 460, open ? '#b84a2a' : '#cdcdcd');
  text('进入', 489, 440, open ? COLOURS.label : '#606060');
  hotspot(440, 430, 560, 460, 'trial:enter', () => {
    if (!open || q.done >= QUESTS.trial.total) return;
    closeWindow('trial');
    game.state.loc = 'trial';
    record('trial', { what: 'entered', stage });
    openWindow('startFight', { kind: 'trial' });
  });
}

function drawStartFight(w) {
  frame(480, 440, 700, 500, '开始挑战', null, BG.popup);
  button(560, 462, 620, 480, '开始', 'fight:start', () => {
    closeWindow('startFight');
    startFight(w.kind);
  });
}

function startFight(kind) {
  const s = game.state;
  if (kind === 'trial') {
    later(s.delays.trialFight, () => openWindow('trialReward', {}));
  } else if (kind === 'beast') {
    later(s.delays.beastFight, () => {
      const q = s.quests.beast;
      q.done += 1;
      questRecord('beast', 'round');
      if (q.done === QUESTS.beast.total) questRecord('beast', 'finished');
      s.loc = 'town';
      if (q.done < QUESTS.beast.total) openWindow('again', {});
    });
  } else if (kind === 'vault' && s.vault) {
    s.vault.phase = 'fight';
    later(s.delays.vaultBoss, () => { if (s.vault) s.vault.phase = 'chest'; });
  }
}

function drawTrialReward() {
  frame(400, 500, 600, 560, null, null, BG.popup);
  text('领', 470, 525, COLOURS.white);
  text('取奖励', 484, 525, COLOURS.label);
  hotspot(465, 520, 530, 540, 'trial:reward', () => {
    closeWindow('trialReward');
    const q = game.state.quests.trial;
    q.done += 1;
    questRecord('trial', 'round');
    if (q.done === QUESTS.trial.total) questRecord('trial', 'finished');
    game.state.loc = 'town';
  });
}

function drawAgain() {
  frame(380, 405, 560, 445, null, 'again', BG.popup);
  text('再', 397, 423, COLOURS.white);
  text('来一次', 412, 423, COLOURS.label);
  hotspot(392, 418, 460, 440, 'beast:again', () => {
    closeWindow('again');
    game.state.loc = 'beast';
    startFight('beast');
  });
}

// The treasure vault behind a special map: a boss, a chest, the vault
// itself, and the way out.
function drawVaultWorld() {
  const v = game.state.vault;
  if (!v) return;
  if (v.phase === 'arrived' || v.phase === 'boss' || v.phase === 'fight') {
    text('福星', 536, 77, COLOURS.white);
  }
  if (v.phase === 'chest') {
    rect(490, 365, 530, 395, '#a07020', '#f0d060');
    hotspot(490, 365, 530, 395, 'vault:chest', () => {
      v.phase = 'chest-open';
      openWindow('vaultChest', {});
    });
  }
  if (v.phase === 'ended') {
    rect(742, 162, 769, 177, '#303030', '#a0a0a0');
    text('结束', 745, 164, '#ffd0a0');
    game.layout.push({ picture: '仙王宝库结束', x1: 742, y1: 162, x2: 769, y2: 177 });
    button(772, 190, 800, 206, '离开', 'vault:leave', () => {
      confirmPopup('回城', () => {
        game.state.loc = 'town';
        game.state.vault = null;
        record('vault', { what: 'left' });
      });
    });
  }
}

function drawVaultChest() {
  rect(470, 395, 720, 460, BG.popup, BG.windowEdge);
  hotspot(470, 395, 720, 460, 'vault:chest-panel', null);
  rect(640, 415, 679, 434, '#5a2a7a', '#d0a0f0');
  text('密保', 648, 419, '#f8e0ff');
  game.layout.push({ picture: '仙王密保', x1: 640, y1: 415, x2: 679, y2: 434 });
  button(490, 405, 560, 428, '开启', 'vault:open', () => {
    closeWindow('vaultChest');
    const v = game.state.vault;
    if (!v) return;
    v.phase = 'open';
    record('vault', { what: 'opened' });
    later(game.state.delays.vaultEnd, () => { if (game.state.vault) game.state.vault.phase = 'ended'; });
  });
}

const WINDOWS = {
  quests: { draw: drawQuestWindow },
  travel: { draw: drawTravel },
  daily: { draw: drawDaily },
  welfare: { draw: drawWelfare },
  confirm: { draw: drawConfirm },
  guild: { draw: drawGuild },
  prayer: { draw: drawPrayer },
  pet: { draw: drawPet },
  bag: { draw: drawBag },
  mapView: { draw: drawMapView },
  worldMap: { draw: drawWorldMap },
  cloudHop: { draw: drawCloudHop },
  keeper: { draw: drawKeeper, npc: true },
  warehouse: { draw: drawWarehouse },
  sect: { draw: drawSect, npc: true },
  sectPrompt: { draw: drawSectPrompt },
  escort: { draw: drawEscort, npc: true },
  escortNotice: { draw: drawEscortNotice },
  escortHandIn: { draw: drawEscortHandIn, npc: true },
  reward: { draw: drawReward },
  npc: { draw: drawNpc, npc: true },
  token: { draw: drawToken, npc: true },
  tokenPrompt: { draw: drawTokenPrompt },
  tokenNotice: { draw: drawTokenNotice },
  trial: { draw: drawTrial },
  startFight: { draw: drawStartFight },
  trialReward: { draw: drawTrialReward },
  again: { draw: drawAgain },
  vaultChest: { draw: drawVaultChest },
};
