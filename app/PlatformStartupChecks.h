#pragma once

#include "app/StartRights.h"
#include "engine/Platform.h"

namespace kolv2 {

// The start-up checks on this platform. `mayAskElevation` is true for the Windows window build
// only, and false there too when it was itself started by an elevation request.
class PlatformStartupChecks final : public StartupChecks {
 public:
  explicit PlatformStartupChecks(bool mayAskElevation) : mayAskElevation_(mayAskElevation) {}
  FolderRights CheckFolder(const std::string& folder) override { return CheckFolderRights(folder); }
  bool MayAskElevation() override { return mayAskElevation_; }
  bool Elevated() override { return ProcessElevated(); }
  bool RestartElevated(const std::string& gameRoot, const std::string& commandLine) override {
    return kolv2::RestartElevated(ElevatedCommandLine(gameRoot, commandLine), gameRoot);
  }

 private:
  bool mayAskElevation_;
};

}  // namespace kolv2
