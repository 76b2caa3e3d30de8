#pragma once
// Stands in for the desktop's browser: records the addresses it is asked to
// open.

#include <QList>
#include <QObject>
#include <QUrl>

namespace tamsire::test {

class UrlRecorder : public QObject {
    Q_OBJECT
public slots:
    void Record(const QUrl& url) { urls.push_back(url); }

public:
    QList<QUrl> urls;
};

}  // namespace tamsire::test
