'use strict';
// The game's small pictures as pixel art: one palette letter per pixel,
// '.' leaves the background. Each picture is drawn at integer positions in
// exact colours, so a screenshot of it matches pixel for pixel.
const PICTURES = {
  close: {
    palette: { k: '#5a1010', r: '#c0392b', w: '#f0e0d0' },
    rows: [
      'kkkkkkkkkkk',
      'krrrrrrrrrk',
      'krwrrrrrwrk',
      'krrwrrrwrrk',
      'krrrwrwrrrk',
      'krrrrwrrrrk',
      'krrrwrwrrrk',
      'krrwrrrwrrk',
      'krwrrrrrwrk',
      'krrrrrrrrrk',
      'kkkkkkkkkkk',
    ],
  },
  // The close button after the game's update: a round red button.
  closeUpdated: {
    palette: { k: '#5a1010', r: '#d84030', w: '#f0e0d0' },
    rows: [
      '...kkkkk...',
      '..krrrrrk..',
      '.krwrrrwrk.',
      'krrrwrwrrrk',
      'krrrrwrrrrk',
      'krrrwrwrrrk',
      'krrwrrrwrrk',
      'krwrrrrrwrk',
      '.krrrrrrrk.',
      '..krrrrrk..',
      '...kkkkk...',
    ],
  },
  screenOn: {
    palette: { g: '#556070', y: '#e8d070' },
    rows: ['gggggg', 'gyyyyg', 'gyggyg', 'gyyyyg', 'gyggyg', 'gyyyyg', 'gggggg'],
  },
  screenOff: {
    palette: { g: '#556070', y: '#7a8090' },
    rows: ['gggggg', 'gyyyyg', 'gyggyg', 'gyyyyg', 'gyggyg', 'gyyyyg', 'gggggg'],
  },
  thumb: {
    palette: { b: '#6b5a3a', f: '#c8a860', l: '#8a7040' },
    rows: [
      'bbbbbbbbb', 'bfffffffb', 'bfffffffb', 'bfffffffb', 'bflllllfb', 'bfffffffb',
      'bflllllfb', 'bfffffffb', 'bflllllfb', 'bfffffffb', 'bfffffffb', 'bbbbbbbbb',
    ],
  },
  expand: {
    palette: { b: '#8a7a50', f: '#245a2a', p: '#e8d8a0' },
    rows: [
      'bbbbbbbbbbb', 'bfffffffffb', 'bffffpffffb', 'bffffpffffb', 'bffffpffffb', 'bfppppppp' + 'fb',
      'bffffpffffb', 'bffffpffffb', 'bffffpffffb', 'bfffffffffb', 'bbbbbbbbbbb',
    ],
  },
  collapse: {
    palette: { b: '#8a7a50', f: '#3a3020', p: '#e8d8a0' },
    rows: [
      'bbbbbbbbbbb', 'bfffffffffb', 'bfffffffffb', 'bfffffffffb', 'bfffffffffb', 'bfpppppppfb',
      'bfffffffffb', 'bfffffffffb', 'bfffffffffb', 'bfffffffffb', 'bbbbbbbbbbb',
    ],
  },
  map: {
    palette: { b: '#6b4a1a', p: '#e0c890', x: '#c02020', d: '#8a5a20' },
    rows: [
      '.bbbbbbbbbb.', 'bppppppppppb', 'bpdpppppxpxb', 'bppdpppppxpb', 'bpppdppxpxpb', 'bppppdpppppb',
      'bpppppdppppb', 'bppppppddppb', 'bppdpppppdpb', 'bpdpdppppppb', 'bppppppppppb', '.bbbbbbbbbb.',
    ],
  },
  keeper: {
    palette: { h: '#302010', s: '#f0c8a0', e: '#101010', b: '#3060a0', t: '#d0b040', l: '#202840' },
    rows: [
      '.....hhhhhh.....', '....hhhhhhhh....', '....hssssssh....', '....sesssess....', '....ssssssss....',
      '.....ssttss.....', '......ssss......', '...bbbbbbbbbb...', '..bbbbbbbbbbbb..', '..bbbbttttbbbb..',
      '..bbbbbbbbbbbb..', '..sbbbbbbbbbbs..', '..sbbbbbbbbbbs..', '...bbbbbbbbbb...', '...bbbbttbbbb...',
      '...bbbbbbbbbb...', '....llll.llll...', '....llll.llll...', '....llll.llll...', '....llll.llll...',
      '....llll.llll...', '...hhhhh.hhhhh..', '...hhhhh.hhhhh..', '................',
    ],
  },
  player: {
    palette: { h: '#702020', s: '#e8b890', c: '#209060', l: '#303030' },
    rows: [
      '....hhhhhh....', '...hhhhhhhh...', '...hssssssh...', '...ssssssss...', '....ssssss....',
      '..cccccccccc..', '.cccccccccccc.', '.cccccccccccc.', '.sccccccccccs.', '..cccccccccc..',
      '..cccccccccc..', '...llll.llll..', '...llll.llll..', '...llll.llll..', '...llll.llll..',
    ],
  },
};

function drawPicture(ctx, name, x, y) {
  const pic = PICTURES[name];
  for (let r = 0; r < pic.rows.length; r++) {
    const row = pic.rows[r];
    for (let c = 0; c < row.length; c++) {
      const colour = pic.palette[row[c]];
      if (colour) {
        ctx.fillStyle = colour;
        ctx.fillRect(x + c, y + r, 1, 1);
      }
    }
  }
  return { x1: x, y1: y, x2: x + pic.rows[0].length - 1, y2: y + pic.rows.length - 1 };
}
