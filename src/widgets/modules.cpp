#include "widgets/modules.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

QStringList ModuleCandidates(const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath();
    return {dir + u'/' + name, dir + QStringLiteral("/../lib/bendario/") + name,
        QStringLiteral(BENDARIO_MODULES_INSTALLED "/") + name, QStringLiteral(BENDARIO_MODULES_BUILT "/") + name};
}

QFunctionPointer ResolveInModule(const QStringList& candidates, const char* symbol, QString* error)
{
    QString why = QStringLiteral("not found");
    for (const QString& candidate : candidates) {
        QLibrary module(candidate);
        // Never unloaded: what it makes lives in its code.
        if (QFunctionPointer function = module.resolve(symbol))
            return function;
        // A module that is there but does not load says more than the candidates that are not there.
        if (QFileInfo::exists(candidate + QStringLiteral(".so")) || QFileInfo::exists(candidate))
            why = module.errorString();
    }
    if (error) {
        const QString name = candidates.isEmpty() ? QString() : QFileInfo(candidates.constFirst()).fileName();
        *error = QStringLiteral("The module %1 could not be loaded (%2).").arg(name, why);
    }
    return nullptr;
}
