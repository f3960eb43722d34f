#pragma once

#include <QString>

// The browser's page until its first navigation: a local page that asks the
// user to type the game's address and press 转到. Nothing is fetched.
QString startPageHtml();
