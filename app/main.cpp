#include "ThokForm.h"

#include <QApplication>

// The game takes no command line: Qt is handed only a program name, so no
// argument (not even one that Qt itself would act on) changes anything.
int main()
{
    static char programName[] = "thok-the-fly";
    static char *arguments[] = { programName, nullptr };
    int argumentCount = 1;
    QApplication application(argumentCount, arguments);

    ThokForm form;
    QObject::connect(&form, &ThokForm::ended, &QCoreApplication::exit);
    form.show();
    return QApplication::exec();
}
