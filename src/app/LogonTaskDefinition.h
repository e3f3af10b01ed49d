#pragma once
// The user's logon task as the task scheduler takes it: its name, its definition and its security.
// Apart from the scheduler's calls, so that what we ask of it can be read and checked anywhere
// (the scheduler of the test bed keeps only part of a definition).

#include <string>
#include <string_view>

namespace wrenfold {

// Task names are the machine's, not the user's: each user's task is told apart by the user's SID,
// which stays when the account is renamed ("Wrenfold at logon (S-1-5-21-...)").
[[nodiscard]] std::u16string LogonTaskName(std::u16string_view userSid);

// The task in the scheduler's XML: at the logon of `userSid`, `exePath` started in its folder with
// the user's own interactive token at the highest rights the user has (so no consent prompt shows
// at each logon); no time limit, batteries no obstacle, started late when the logon was missed,
// never a second copy beside a running one, at the priority of a program started by hand.
[[nodiscard]] std::u16string LogonTaskXml(std::u16string_view userSid, std::u16string_view exePath);

// The task's security in the system's descriptor language: administrators and the system in full;
// the user may read it, so that the program without its administrator rights sees whether it is
// there, but neither change nor run it.
[[nodiscard]] std::u16string LogonTaskSecurity(std::u16string_view userSid);

}  // namespace wrenfold
