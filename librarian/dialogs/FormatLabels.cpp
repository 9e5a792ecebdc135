/*
 * Builds a fixed set of labels once and later only refills them, so the array filled by
 * makeFormatGroup must be the one passed to showFormatLines.
 */
#include "FormatLabels.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace zelicon::librarian {

QGroupBox *makeFormatGroup(QWidget *parent, TFormatLabels &labels)
{
    auto *group = new QGroupBox(parent);
    group->setObjectName(QStringLiteral("groupbFormats"));
    auto *column = new QVBoxLayout(group);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        labels[i] = new QLabel(group);
        labels[i]->setObjectName(QStringLiteral("lbFormat%1").arg(i + 1));
        labels[i]->setProperty("tag", static_cast<int>(i + 1));
        column->addWidget(labels[i]);
    }
    column->addStretch(1);
    return group;
}

void showFormatLines(const TFormatLabels &labels, const std::vector<std::string> &lines)
{
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // A blank line hides its label just like a missing one; lines beyond the array's size are
        // not shown.
        const QString text = i < lines.size() ? QString::fromStdString(lines[i]) : QString();
        labels[i]->setText(text);
        labels[i]->setVisible(!text.isEmpty());
    }
}

} // namespace zelicon::librarian
