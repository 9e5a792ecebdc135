#pragma once
// TUrlLabel: the link label of the Help dialogs. It shows its caption underlined, red while the pointer is
// over it, and opens its address through the URL opener when clicked. A label without an address (or with
// one the opener refuses) is inert: clicking it opens nothing. Owned by its parent widget; UI thread only.

#include <QLabel>

namespace zelicon {

class TUrlLabel final : public QLabel {
    Q_OBJECT
public:
    explicit TUrlLabel(QWidget *parent = nullptr);

    QString address() const { return m_address; }
    void setAddress(const QString &address);
    bool isHot() const { return m_hot; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setHot(bool hot);

    QString m_address;
    bool m_hot = false;
};

} // namespace zelicon
