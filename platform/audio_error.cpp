/*
 * Shows a sound error in a message box with an OK button.
 */
#include "platform/audio_error.h"

#include "platform/message_box.h"

void ShowAudioError(const std::string& text) { ShowMessageBox("Audio Error", text, MsgButtons::Ok, MsgIcon::Error); }
