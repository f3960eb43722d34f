#pragma once

class SettingsFile;

// Writes "真" for every job of the daily chores into section "配置".
void switchEveryChoreOn(SettingsFile& settings);
