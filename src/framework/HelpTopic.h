#pragma once

// The property of an action or a dialog that names its page of the guide ("dialogs.html#grid"): F1 on a
// highlighted menu item, or in a dialog, opens that page. Here, below every layer that makes dialogs.
inline constexpr char kHelpTopicProperty[] = "helpTopic";
