#pragma once
// The seams between this library and the script host below it, installed by the app at start-up (and by tests
// of the services through the same function): the host boots the utility service and writes its own log
// lines through it, and ThreadManager's routines run on the host's component.
namespace hearth::res {

void installSeams();

} // namespace hearth::res
