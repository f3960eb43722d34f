#pragma once

struct Game;

// The pass of small jobs both automation modes run once at their start, on the
// worker thread: peace mode, hiding other players, login reward, offline
// experience, dungeon compensation, guild welfare, guild prayer, pet egg.
// Each job runs when its key in section "配置" reads exactly "真", read when
// the job comes up. Returns when the last job is done or skipped.
void DailyChores(Game& game);
