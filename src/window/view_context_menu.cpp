#include "window/view_context_menu.h"

#include "window/command_ids.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <memory>

namespace vesk {

QMenu* MakeViewContextMenu(QWidget* parent, ViewContextActions actions)
{
    auto* menu = new QMenu(parent);
    const auto shared = std::make_shared<ViewContextActions>(std::move(actions));
    const auto add = [&](const QString& text, int command, std::function<void()> ViewContextActions::*act) {
        QAction* action = menu->addAction(text);
        action->setData(command);
        QObject::connect(action, &QAction::triggered, parent, [shared, act] {
            if (shared->isShowingPage())
                ((*shared).*act)();
        });
    };
    add(QStringLiteral("コピー(300字以内に制限しています。)"), cmd::ContextCopy, &ViewContextActions::copyLimited);
    add(QStringLiteral("すべて選択。"), cmd::ContextSelectAll, &ViewContextActions::selectAll);
    add(QStringLiteral("出典付きでコピー"), cmd::ContextCopyCited, &ViewContextActions::copyWithCitation);
    return menu;
}

} // namespace vesk
