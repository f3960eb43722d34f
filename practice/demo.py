#!/usr/bin/python3
"""The demonstration of scripts/run.sh without a display: the idle assistant
over a practice scenario, then the treasure digger, both at a fast time
scale, printing the status texts as they change, saving screenshots of the
window, and ending with a summary of what the practice game recorded.

    demo.py APP [--time-scale F] [--screenshots DIR] [--no-display]

--no-display: the caller runs it under Xvfb because the session has no
display; the demonstration says so first.
"""
import argparse
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import driver  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
QUEST_ORDER = ["师门任务", "运镖任务", "聚宝阁任务", "百炼任务", "天道令任务", "帮派任务", "试炼之路", "圣兽山"]
CHORES = {"peace": "和平模式", "hide-players": "隐藏其他玩家", "login1": "登录奖励一", "login2": "登录奖励二",
          "offline": "离线经验", "dungeon1": "副本补偿一", "dungeon2": "副本补偿二", "guild-welfare": "帮派福利",
          "guild-prayer": "帮派祈福", "pet-egg": "宠物砸蛋", "online-reward": "在线奖励", "shake": "摇奖"}
# The digger's last message box when bag and warehouse hold no more maps.
NO_MORE_MAPS = "Sorry,仓库找不到宝藏图!或者包裹已满!"


def introduction(no_display, time_scale, shots):
    if no_display:
        print("没有图形显示（DISPLAY 未设置），所以不打开窗口，而是在虚拟显示（Xvfb）里播放一段演示。")
    print("演示：程序在练习游戏（本机 127.0.0.1 上的网页）上自己玩，所有等待按 %g 倍加快：" % time_scale)
    print("  1. 挂机辅助：先做日常，再按顺序做每日任务（%s），直到最后一个任务结束；" % "、".join(QUEST_ORDER))
    print("  2. 自动挖宝：用包裹里的藏宝图挖宝，包裹空了到仓库取图；练习游戏的宝图用完时按设计停下。")
    print("下面每行是程序状态栏的变化或它弹出的提示。")
    if shots:
        print("窗口截图保存在 " + shots)
    print(flush=True)


def run(app, title, scenario, mode, time_scale, until, timeout, shots):
    server = driver.PracticeServer(os.path.join(HERE, "scenarios", scenario), time_scale)
    run_dir = driver.prepare_run_dir()
    extra = []
    if shots:
        folder = os.path.join(shots, mode)
        os.makedirs(folder, exist_ok=True)
        extra = ["--screenshot-dir", folder, "--screenshot-interval", "2000"]
    program = driver.Program(app, run_dir, server.url + "game/", mode, time_scale, extra)
    began = time.monotonic()
    last = [None]

    def echo(line):
        if line.startswith(("status ", "message ")) and line != last[0]:
            kind, text = line.split(" ", 1)
            print("   %s%s" % ("状态：" if kind == "status" else "提示：", text), flush=True)
            last[0] = line

    print("== %s" % title, flush=True)
    try:
        program.follow(until, timeout, echo)
    finally:
        program.stop()
        record = server.record()
        server.stop()
        shutil.rmtree(run_dir, ignore_errors=True)
    seconds = time.monotonic() - began
    print("== %s：用时 %.0f 秒" % (title, seconds), flush=True)
    return record["summary"], last[0]


def summary(idle, digger, last_line):
    print()
    print("== 演示结束：练习游戏记下了这些")
    quests = idle["quests"]
    names = sorted(quests, key=lambda n: QUEST_ORDER.index(n) if n in QUEST_ORDER else len(QUEST_ORDER))
    finished = [n for n in names if quests[n]["finished"]]
    print("挂机辅助：完成了 %d 个每日任务" % len(finished))
    for name in names:
        q = quests[name]
        print("   %s：交任务 %d 次，当天计数 %d%s" % (name, q["handedIn"], q["done"],
                                                 "，已做满" if q["finished"] else "，未做满"))
    if idle["chores"]:
        print("   日常：" + "、".join(CHORES.get(c, c) for c in idle["chores"]))
    print("自动挖宝：挖了 %d 张藏宝图，其中 %d 张是从仓库取的%s" % (
        len(digger["dug"]), len(digger["taken"]), "，还进了一次仙王宝库" if digger["vault"] else ""))
    clicks = idle["clicks"] + digger["clicks"]
    missed = idle["missedClicks"] + digger["missedClicks"]
    print("点击共 %d 次，其中 %d 次没点到东西" % (clicks, missed))
    if last_line == "message " + NO_MORE_MAPS:
        print("最后的提示“%s”不是出错：练习游戏里的藏宝图挖完了，包裹和仓库都空了，" % NO_MORE_MAPS)
        print("自动挖宝按设计在这时提示并停下。")
    else:
        print("自动挖宝没有走到宝图用完就结束了（最后一行：%s）。" % last_line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("app")
    parser.add_argument("--time-scale", type=float, default=0.25)
    parser.add_argument("--screenshots")
    parser.add_argument("--no-display", action="store_true")
    args = parser.parse_args()
    introduction(args.no_display, args.time_scale, args.screenshots)
    idle, _ = run(args.app, "挂机辅助", "idle.json", "idle", args.time_scale,
                  lambda line, trace: line == "status 圣兽山→结束", 900, args.screenshots)
    digger, last = run(args.app, "自动挖宝", "digger.json", "digger", args.time_scale,
                       lambda line, trace: line == "message " + NO_MORE_MAPS, 600, args.screenshots)
    summary(idle, digger, last)


if __name__ == "__main__":
    main()
