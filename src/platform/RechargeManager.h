#pragma once
// A component that scenes may carry beside the purchase screens. It does nothing: purchases go through
// CallAndroid::Charge and the AndroidCall callbacks.
#include "engine/object/Behaviour.h"

namespace hearth::platform {

class RechargeManager : public engine::Behaviour {};

} // namespace hearth::platform
