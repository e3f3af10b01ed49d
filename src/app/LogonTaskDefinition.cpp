#include "app/LogonTaskDefinition.h"

namespace wrenfold {
namespace {

// Text as XML character data: a folder may well be called "Tools & Games".
std::u16string XmlText(std::u16string_view text) {
  std::u16string escaped;
  escaped.reserve(text.size());
  for (const char16_t c : text) {
    switch (c) {
      case u'&': escaped += u"&amp;"; break;
      case u'<': escaped += u"&lt;"; break;
      case u'>': escaped += u"&gt;"; break;
      case u'"': escaped += u"&quot;"; break;
      case u'\'': escaped += u"&apos;"; break;
      default: escaped += c; break;
    }
  }
  return escaped;
}

// The folder a path's file lies in; a file at a drive's root keeps the root's backslash.
std::u16string FolderOf(std::u16string_view path) {
  const auto slash = path.find_last_of(u"\\/");
  if (slash == std::u16string_view::npos) return {};
  return std::u16string(path.substr(0, slash == 2 && path[1] == u':' ? 3 : slash));
}

}  // namespace

std::u16string LogonTaskName(std::u16string_view userSid) {
  return u"Wrenfold at logon (" + std::u16string(userSid) + u")";
}

std::u16string LogonTaskXml(std::u16string_view userSid, std::u16string_view exePath) {
  const std::u16string user = XmlText(userSid);
  // Priority 4 is a normal process; the scheduler's default (7) would start us below normal.
  return u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
         u"<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\r\n"
         u"  <RegistrationInfo>\r\n"
         u"    <Author>Wrenfold</Author>\r\n"
         u"    <Description>Starts Wrenfold at your logon with the highest rights you have, without a consent "
         u"prompt each time.</Description>\r\n"
         u"  </RegistrationInfo>\r\n"
         u"  <Triggers>\r\n"
         u"    <LogonTrigger>\r\n"
         u"      <Enabled>true</Enabled>\r\n"
         u"      <UserId>" + user + u"</UserId>\r\n"
         u"    </LogonTrigger>\r\n"
         u"  </Triggers>\r\n"
         u"  <Principals>\r\n"
         u"    <Principal id=\"Author\">\r\n"
         u"      <UserId>" + user + u"</UserId>\r\n"
         u"      <LogonType>InteractiveToken</LogonType>\r\n"
         u"      <RunLevel>HighestAvailable</RunLevel>\r\n"
         u"    </Principal>\r\n"
         u"  </Principals>\r\n"
         u"  <Settings>\r\n"
         u"    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\r\n"
         u"    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\r\n"
         u"    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\r\n"
         u"    <StartWhenAvailable>true</StartWhenAvailable>\r\n"
         u"    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\r\n"
         u"    <Priority>4</Priority>\r\n"
         u"    <Enabled>true</Enabled>\r\n"
         u"  </Settings>\r\n"
         u"  <Actions Context=\"Author\">\r\n"
         u"    <Exec>\r\n"
         u"      <Command>" + XmlText(exePath) + u"</Command>\r\n"
         u"      <WorkingDirectory>" + XmlText(FolderOf(exePath)) + u"</WorkingDirectory>\r\n"
         u"    </Exec>\r\n"
         u"  </Actions>\r\n"
         u"</Task>\r\n";
}

std::u16string LogonTaskSecurity(std::u16string_view userSid) {
  // FA full access, FR read; BA the Administrators group, SY the local system.
  return u"D:(A;;FA;;;BA)(A;;FA;;;SY)(A;;FR;;;" + std::u16string(userSid) + u")";
}

}  // namespace wrenfold
