#pragma once
// The bundles the shell adds to every package it builds (the bridge's own start-up scripts).
#include "engine/asset/Packer.h"

namespace hearth::app {

engine::PackageOptions shellPackageOptions();

} // namespace hearth::app
