#pragma once
// The general built-ins of the script runtime, registered in this order by one registrar (ORDER
// BUILTINS): avar, gvar, rand, num_to_str, str_to_num, timer_make, timer_kill, timer_start, timer_stop,
// timer_get, timer_set, sound_play, sound_stop, music_play, music_stop, script_load, script_kill.
#include "jas/framework.h"

int ScriptAvar(CJasCall& call);
int ScriptGvar(CJasCall& call);
int ScriptRand(CJasCall& call);
int ScriptNumToStr(CJasCall& call);
int ScriptStrToNum(CJasCall& call);

int ScriptTimerMake(CJasCall& call);
int ScriptTimerKill(CJasCall& call);
int ScriptTimerStart(CJasCall& call);
int ScriptTimerStop(CJasCall& call);
int ScriptTimerGet(CJasCall& call);
int ScriptTimerSet(CJasCall& call);

int ScriptSoundPlay(CJasCall& call);
int ScriptSoundStop(CJasCall& call);
int ScriptMusicPlay(CJasCall& call);
int ScriptMusicStop(CJasCall& call);
int ScriptScriptLoad(CJasCall& call);
int ScriptScriptKill(CJasCall& call);

// music_play's volume 0..1 in hundredths of a decibel: (1 - level) * -9600, truncated, -9600..0.
short ScriptMusicVolume(double level);
