#pragma once

#include "framework/MessageBox.h"
#include "framework/Services.h"

#include <QList>
#include <QStringList>

// Records every message box instead of showing it and answers with a chosen button, for its life.
class CMessageRecorder {
public:
    explicit CMessageRecorder(int answer = IDOK)
        : m_nAnswer(answer), m_override([this](const SMessageBoxRequest& request) {
              m_requests.append(request);
              return m_answers.isEmpty() ? m_nAnswer : m_answers.takeFirst();
          }) {}
    CMessageRecorder(const CMessageRecorder&) = delete;
    CMessageRecorder& operator=(const CMessageRecorder&) = delete;

    // Answers for the next boxes, in order; after them every box gets the default answer.
    void QueueAnswers(QList<int> answers) { m_answers = std::move(answers); }
    QStringList Texts() const {
        QStringList texts;
        for (const auto& r : m_requests)
            texts.append(r.text);
        return texts;
    }
    const QList<SMessageBoxRequest>& Requests() const { return m_requests; }
    void Clear() { m_requests.clear(); }

private:
    int m_nAnswer;
    QList<int> m_answers;
    QList<SMessageBoxRequest> m_requests;
    CServiceOverride<&CServices::messageBox> m_override;
};
