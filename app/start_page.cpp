/*
 * Builds the page as one compile-time string with its styles inline, so showing it needs no file
 * or resource.
 */
#include "app/start_page.h"

QString startPageHtml() {
    // The adjacent pieces join into a single literal, with no line breaks between the tags.
    return QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>开始</title>"
        "<style>"
        "html,body{margin:0;height:100%;background:#f4f1ea;color:#333;"
        "font-family:'WenQuanYi Zen Hei',sans-serif;}"
        "main{padding:120px 0;text-align:center;}"
        "h1{font-size:22px;font-weight:normal;margin:0 0 16px;}"
        "p{font-size:14px;margin:6px 0;}"
        "b{color:#a0522d;}"
        "</style></head><body><main>"
        "<h1>欢迎使用网游辅助</h1>"
        "<p>请在上方的<b>地址</b>栏中输入游戏的网址，然后点击<b>转到</b>。</p>"
        "<p>游戏页面打开后，可以从菜单“辅助工具”启用自动挖宝或挂机辅助。</p>"
        "</main></body></html>");
}
