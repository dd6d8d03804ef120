#pragma once

// A tmpfs mounted for one test and unmounted when it ends (the superuser only), and a way to fill
// a file system up.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QtTest>

class CScratchMount {
public:
    CScratchMount(const QString& dir, const QString& options) : m_strDir(dir) {
        m_bMounted = QProcess::execute(QStringLiteral("mount"),
                                       {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                                        QStringLiteral("tmpfs"), dir}) == 0;
    }
    ~CScratchMount() {
        if (m_bMounted)
            QProcess::execute(QStringLiteral("umount"), {m_strDir});
    }
    CScratchMount(const CScratchMount&) = delete;
    CScratchMount& operator=(const CScratchMount&) = delete;
    bool IsMounted() const { return m_bMounted; }

private:
    QString m_strDir;
    bool m_bMounted = false;
};

// Writes into a file until the file system refuses more.
inline void FillUp(const QString& path) {
    QFile filler(path);
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(1024, 'x');
    for (int i = 0; i < 1024 * 1024; ++i)
        if (filler.write(block) != block.size())
            return;
    QFAIL("the scratch file system never filled up");
}
