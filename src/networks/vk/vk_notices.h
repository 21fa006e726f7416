#pragma once
#include <string>
#include <string_view>

#include "networks/vk/vk_client.h"

// What the window says around signing in to ВКонтакте and posting there.
namespace quillbay {

// The notice for a failed sign-in, renewal or post; `wall` names the wall
// the post was for ("своей стене", "«Блог»").
std::string VkNotice(const VkError& error, std::string_view wall);

// For a catalogue and services.json that give no app id: signing in cannot
// start, the share page goes on working.
std::string VkNoAppIdNotice();

// Which app signs in: the program's own, or the user's from services.json.
std::string VkAppIdNote(std::string_view appId, bool usersOwn);

}  // namespace quillbay
