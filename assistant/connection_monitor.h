#pragma once

struct Game;

// The body of the monitor thread, beside the worker of either mode. Every
// 5000 ms it claims the online reward when "自动领取在线奖励" is on and the
// game offers it, clicks (635,300) whenever "摇" shows, and watches for the
// connection-lost notice. On that notice it recovers: stops the worker,
// reloads the page, waits 5000 ms, starts the idle assistant (which brings a
// monitor of its own) and returns. Otherwise it runs until stopped.
//
// game.control must be set: the recovery stops and starts through it.
void ConnectionMonitor(Game& game);
