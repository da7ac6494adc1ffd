// Permission string rules.
#include "foundation/accounts/permission.h"

namespace accounts {

// Tests, builds and reads permission strings, in which node n sits at index n - 1 because node 0,
// the root, has no character.
bool isGranted(const QString& power, int position) {
    if (position < 1 || position > power.size()) return false;
    return power.at(position - 1) != QChar('0');
}

QString powerFromStates(const std::vector<NodeState>& states) {
    QString out;
    for (std::size_t i = 1; i < states.size(); ++i) {
        switch (states[i]) {
            case NodeState::Checked: out += '1'; break;
            case NodeState::Unchecked: out += '0'; break;
            case NodeState::Partial: out += '2'; break;
        }
    }
    return out;
}

std::vector<NodeLoad> loadFromPower(const QString& power, int nodes) {
    // A negative count gives an empty list; entry 0 stays unset.
    std::vector<NodeLoad> out(static_cast<std::size_t>(std::max(nodes, 0)));
    // With "102" and 25 nodes, node 1 becomes checked, node 2 unchecked; node 3 and the rest stay
    // unset.
    for (int node = 1; node < nodes && node <= power.size(); ++node) {
        const QChar c = power.at(node - 1);
        if (c == '1') out[static_cast<std::size_t>(node)] = {true, true};
        else if (c == '0') out[static_cast<std::size_t>(node)] = {true, false};
    }
    return out;
}

}  // namespace accounts
