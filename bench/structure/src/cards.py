#!/usr/bin/python3
"""Makes the reference cards of the structure corpus: one-page cards of commands set in two or
three page columns, each column holding headings and two-column tables (a command, then what it
does), some without rules, some ruled, in four languages; each card also in a narrow variant
(card-NAME-narrow), its command column at NARROW of its width. They measure how far the column
splitter reads such tables row by row, in the order pdftotext reads the page
(bench/bench_cards.sh), and are kept apart from the twelve documents of bench_structure.sh,
whose means they would tilt towards tables.

Usage: cards.py [OUTDIR]   (default: bench/structure/cards)
Writes OUTDIR/card-NAME.docx and OUTDIR/card-NAME.pdf, and the same for card-NAME-narrow.
Needs /usr/bin/python3 with python-docx and soffice. The products, commands and their makers are invented.
"""
import os
import subprocess
import sys
import tempfile

import docx
from docx.enum.section import WD_ORIENT
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from docx.shared import Cm, Pt

HERE = os.path.dirname(os.path.abspath(__file__))


def page(d, width_cm, height_cm, columns, font, east_asian=None):
    """The page's size and margins, its text columns and the body font."""
    s = d.sections[0]
    s.orientation = WD_ORIENT.LANDSCAPE if width_cm > height_cm else WD_ORIENT.PORTRAIT
    s.page_width, s.page_height = Cm(width_cm), Cm(height_cm)
    for side in ("left_margin", "right_margin", "top_margin", "bottom_margin"):
        setattr(s, side, Cm(1.2))
    cols = s._sectPr.find(qn("w:cols"))
    if cols is None:
        cols = OxmlElement("w:cols")
        s._sectPr.append(cols)
    cols.set(qn("w:num"), str(columns))
    cols.set(qn("w:space"), "454")  # 0.8 cm in twentieths of a point
    for name in ("Normal", "Heading 1", "Heading 2", "Title"):
        style = d.styles[name]
        style.font.name = font
        rpr = style.element.get_or_add_rPr()
        fonts = rpr.find(qn("w:rFonts"))
        if fonts is None:
            fonts = OxmlElement("w:rFonts")
            rpr.append(fonts)
        for attr in ("w:ascii", "w:hAnsi", "w:cs"):
            fonts.set(qn(attr), font)
        fonts.set(qn("w:eastAsia"), east_asian or font)
    d.styles["Normal"].font.size = Pt(8.5)
    d.styles["Normal"].paragraph_format.space_after = Pt(2)
    d.styles["Heading 1"].font.size = Pt(11)
    d.styles["Heading 2"].font.size = Pt(9.5)
    d.styles["Title"].font.size = Pt(16)


def no_borders(table):
    borders = OxmlElement("w:tblBorders")
    for side in ("top", "left", "bottom", "right", "insideH", "insideV"):
        b = OxmlElement("w:" + side)
        b.set(qn("w:val"), "nil")
        borders.append(b)
    table._tbl.tblPr.append(borders)


def command_table(d, rows, ruled, first_width_cm, column_width_cm):
    """A table of commands: the command in a fixed-pitch bold face, then what it does."""
    t = d.add_table(rows=0, cols=2)
    if ruled:
        t.style = "Table Grid"
    else:
        no_borders(t)
    t.autofit = False
    # LibreOffice lays a table out by its grid, not by its cells' widths.
    t.columns[0].width = Cm(first_width_cm)
    t.columns[1].width = Cm(column_width_cm - first_width_cm)
    for command, meaning in rows:
        cells = t.add_row().cells
        cells[0].width = Cm(first_width_cm)
        cells[1].width = Cm(column_width_cm - first_width_cm)
        run = cells[0].paragraphs[0].add_run(command)
        run.bold = True
        run.font.name = "DejaVu Sans Mono"
        cells[1].paragraphs[0].add_run(meaning)
        for c in cells:
            c.paragraphs[0].paragraph_format.space_after = Pt(1)
    d.add_paragraph()
    return t


# The share of its usual width the command column takes on a card's narrow variant, where long
# commands wrap onto two or three lines beside one-line descriptions and pdftotext reads more of
# each row as one line.
NARROW = 0.7
command_share = 1.0


def card(d, title, sections, column_width_cm, first_width_cm):
    first_width_cm *= command_share
    d.add_heading(title, level=0)
    for heading, ruled, rows in sections:
        d.add_heading(heading, level=2)
        command_table(d, rows, ruled, first_width_cm, column_width_cm)


def card_shell(d):
    """English: a shell's card, US Letter landscape, three columns, tables without rules."""
    page(d, 27.94, 21.59, 3, "DejaVu Sans")
    card(d, "Tallow Shell 2 Quick Reference", [
        ("Moving around", False, [
            ("cd DIR", "Change the working folder to DIR; cd alone goes home."),
            ("pwd", "Print the working folder."),
            ("pushd DIR", "Change to DIR and remember the folder you left."),
            ("popd", "Go back to the folder pushd remembered last."),
            ("ls -la", "List every file, hidden ones too, with sizes and dates."),
        ]),
        ("Files", False, [
            ("cp SRC DST", "Copy SRC to DST; -r copies folders with everything in them."),
            ("mv SRC DST", "Move or rename SRC."),
            ("rm FILE", "Remove FILE for good; there is no waste basket."),
            ("mkdir -p DIR", "Make DIR and any missing folders above it."),
            ("ln -s T L", "Make L a symbolic link that points at T."),
            ("touch FILE", "Make an empty FILE, or set its date to now."),
        ]),
        ("Reading text", False, [
            ("cat FILE", "Print FILE."),
            ("less FILE", "Page through FILE; q quits, / searches."),
            ("head -n 20 F", "Print the first twenty lines of F."),
            ("tail -f LOG", "Print the end of LOG and keep printing what is added."),
            ("grep -n RE F", "Print the lines of F that match RE, with their numbers."),
            ("wc -l F", "Count the lines of F."),
        ]),
        ("Jobs", False, [
            ("CMD &", "Run CMD in the background."),
            ("jobs", "List the jobs of this shell with their numbers."),
            ("fg %N", "Bring job N to the foreground."),
            ("bg %N", "Let a stopped job N go on in the background."),
            ("kill %N", "Ask job N to stop; kill -9 makes it stop."),
            ("Ctrl-Z", "Stop the job in the foreground."),
        ]),
        ("History and editing", False, [
            ("!!", "Run the last command again."),
            ("!$", "The last word of the last command."),
            ("Ctrl-R", "Search the history backwards as you type."),
            ("Ctrl-A / Ctrl-E", "Go to the start or the end of the line."),
            ("Ctrl-W", "Delete the word before the cursor."),
            ("history 20", "List the last twenty commands."),
        ]),
        ("Variables", False, [
            ("X=value", "Set X for this shell only; no spaces around the sign."),
            ("export X", "Pass X on to the commands this shell starts."),
            ("echo $X", "Print the value of X."),
            ("unset X", "Forget X."),
            ("env", "List every variable passed on."),
        ]),
        ("Redirection", False, [
            ("CMD > F", "Write the output of CMD to F, replacing what F held."),
            ("CMD >> F", "Add the output of CMD to the end of F."),
            ("CMD < F", "Give CMD the contents of F as its input."),
            ("A | B", "Give the output of A to B as its input."),
            ("CMD 2>&1", "Send the error messages where the output goes."),
        ]),
        ("Permissions", False, [
            ("chmod +x F", "Let F be run as a program."),
            ("chmod 644 F", "Owner reads and writes F; everyone else only reads it."),
            ("chown U F", "Give F to the user U."),
            ("umask 022", "New files are not writable by the group and others."),
            ("sudo CMD", "Run CMD as the administrator, after asking for your password."),
        ]),
    ], 8.0, 2.6)


def card_editor(d):
    """German: an editor's card, A4 landscape, two columns, ruled tables."""
    page(d, 29.7, 21.0, 2, "DejaVu Serif")
    card(d, "Kestrel-Editor 5: Kurzreferenz", [
        ("Dateien", True, [
            ("Strg+N", "Neues Dokument in einem eigenen Fenster öffnen."),
            ("Strg+O", "Eine vorhandene Datei öffnen; zuletzt benutzte stehen oben."),
            ("Strg+S", "Speichern; beim ersten Mal wird nach dem Namen gefragt."),
            ("Strg+Umschalt+S", "Unter einem neuen Namen oder in einem anderen Ordner speichern."),
            ("Strg+W", "Das Dokument schließen; ungespeicherte Änderungen werden angezeigt."),
        ]),
        ("Bearbeiten", True, [
            ("Strg+Z", "Den letzten Schritt rückgängig machen."),
            ("Strg+Y", "Den rückgängig gemachten Schritt wiederholen."),
            ("Strg+D", "Die aktuelle Zeile verdoppeln."),
            ("Alt+Pfeil hoch", "Die Zeile mit dem Cursor eine Zeile nach oben schieben."),
            ("Strg+/", "Die markierten Zeilen aus- oder wieder einkommentieren."),
            ("Tab / Umschalt+Tab", "Die markierten Zeilen ein- oder ausrücken."),
        ]),
        ("Suchen und Ersetzen", True, [
            ("Strg+F", "Im Dokument suchen; Eingabe springt zum nächsten Treffer."),
            ("F3", "Zum nächsten Treffer springen, Umschalt+F3 zum vorigen."),
            ("Strg+H", "Suchen und ersetzen, auf Wunsch mit regulären Ausdrücken."),
            ("Strg+Umschalt+F", "In allen Dateien des Projekts suchen."),
            ("Strg+G", "Zu einer Zeilennummer springen."),
        ]),
        ("Ansicht", True, [
            ("Strg+Plus", "Die Schrift vergrößern."),
            ("Strg+Minus", "Die Schrift verkleinern."),
            ("F11", "Vollbild ein- oder ausschalten."),
            ("Strg+B", "Die Seitenleiste mit dem Dateibaum ein- oder ausblenden."),
            ("Strg+Umschalt+P", "Die Befehlspalette öffnen, in der jeder Befehl zu finden ist."),
        ]),
    ], 13.25, 4.2)


def card_database(d):
    """Russian: a database client's card, A4 portrait, two columns, a ruled table among tables
    without rules."""
    page(d, 21.0, 29.7, 2, "DejaVu Sans")
    card(d, "Справочник клиента «Сорока» 3.2", [
        ("Подключение", False, [
            ("\\c БАЗА", "Подключиться к другой базе данных на том же сервере."),
            ("\\conninfo", "Показать, к какой базе и под каким именем вы подключены."),
            ("\\q", "Выйти из клиента."),
            ("\\password", "Сменить пароль текущего пользователя."),
        ]),
        ("Просмотр схемы", True, [
            ("\\l", "Список всех баз данных сервера."),
            ("\\dt", "Список таблиц в текущей схеме."),
            ("\\d ТАБЛИЦА", "Столбцы, индексы и ограничения таблицы."),
            ("\\di", "Список индексов."),
            ("\\dv", "Список представлений."),
            ("\\df", "Список функций с их аргументами."),
        ]),
        ("Запросы", False, [
            ("\\e", "Открыть последний запрос в редакторе."),
            ("\\g", "Выполнить запрос из буфера ещё раз."),
            ("\\timing", "Включить или выключить вывод времени выполнения."),
            ("\\x", "Показывать строки результата по одной, столбец под столбцом."),
            ("\\i ФАЙЛ", "Выполнить команды из файла."),
        ]),
        ("Вывод", False, [
            ("\\o ФАЙЛ", "Записывать результаты запросов в файл."),
            ("\\copy", "Скопировать таблицу в файл CSV или загрузить её из файла."),
            ("\\pset border 2", "Рисовать рамку вокруг таблицы результата."),
            ("\\a", "Переключить выравнивание столбцов."),
        ]),
        ("Транзакции", True, [
            ("BEGIN", "Начать транзакцию; изменения видны только вам."),
            ("COMMIT", "Записать все изменения транзакции."),
            ("ROLLBACK", "Отменить все изменения с начала транзакции."),
            ("SAVEPOINT ИМЯ", "Отметить точку, к которой можно вернуться."),
            ("\\set AUTOCOMMIT off", "Не записывать каждую команду сразу."),
        ]),
        ("Переменные", False, [
            ("\\set ИМЯ ЗНАЧ", "Задать переменную клиента."),
            ("\\unset ИМЯ", "Удалить переменную."),
            ("\\echo :ИМЯ", "Вывести значение переменной."),
            ("\\prompt ТЕКСТ ИМЯ", "Спросить значение у пользователя и сохранить его."),
            ("\\getenv ИМЯ ПЕР", "Прочитать переменную окружения."),
        ]),
        ("Справка", False, [
            ("\\?", "Список всех команд клиента с кратким описанием."),
            ("\\h КОМАНДА", "Синтаксис команды SQL."),
            ("\\copyright", "Условия распространения клиента."),
        ]),
    ], 9.3, 3.0)


def card_git(d):
    """Simplified Chinese: a version control tool's card, A4 landscape, three columns, tables
    without rules and one ruled."""
    page(d, 29.7, 21.0, 3, "DejaVu Sans", east_asian="Noto Sans CJK SC")
    card(d, "Larch 版本管理速查卡", [
        ("开始", False, [
            ("larch init", "在当前文件夹中新建一个仓库。"),
            ("larch clone URL", "把远程仓库复制到本地，并记住它的地址。"),
            ("larch config", "设置用户名、邮箱和默认编辑器。"),
        ]),
        ("日常工作", False, [
            ("larch status", "列出已修改、已暂存和未跟踪的文件。"),
            ("larch add 文件", "把文件的当前内容加入下一次提交。"),
            ("larch commit", "把暂存的改动记录为一次新的提交，并写下说明。"),
            ("larch diff", "显示工作区中尚未暂存的改动。"),
            ("larch log", "按时间倒序列出提交历史。"),
        ]),
        ("分支", True, [
            ("larch branch", "列出本地分支，当前分支前有星号。"),
            ("larch switch 名", "切换到指定分支。"),
            ("larch merge 名", "把指定分支的改动合并到当前分支。"),
            ("larch rebase 名", "把当前分支的提交移到指定分支之后。"),
        ]),
        ("远程仓库", False, [
            ("larch fetch", "取回远程仓库的新提交，但不合并。"),
            ("larch pull", "取回并合并远程分支的改动。"),
            ("larch push", "把本地提交推送到远程仓库。"),
            ("larch remote -v", "列出远程仓库及其地址。"),
        ]),
        ("撤销", False, [
            ("larch restore 文件", "放弃工作区中对文件的改动。"),
            ("larch reset 文件", "把文件移出暂存区，改动仍然保留。"),
            ("larch revert 提交", "新建一次提交，抵消指定提交的改动。"),
            ("larch stash", "把未提交的改动暂时收起，以后再取回。"),
        ]),
    ], 8.5, 3.4)


CARDS = {
    "card-shell": card_shell,
    "card-editor": card_editor,
    "card-database": card_database,
    "card-larch": card_git,
}


def main():
    out = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(HERE, "..", "cards")
    os.makedirs(out, exist_ok=True)
    global command_share
    made = []
    for suffix, share in (("", 1.0), ("-narrow", NARROW)):
        command_share = share
        for stem, build in CARDS.items():
            d = docx.Document()
            build(d)
            target = os.path.join(out, stem + suffix + ".docx")
            d.save(target)
            made.append(target)
    with tempfile.TemporaryDirectory() as tmp:
        # A profile of its own, away from the user's.
        profile = "file://" + os.path.join(tmp, "lo-profile")
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--norestore",
                        "--convert-to", "pdf", "--outdir", out] + made, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for target in made:
        pdf = os.path.splitext(target)[0] + ".pdf"
        info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
        pages = [l.split()[1] for l in info.splitlines() if l.startswith("Pages:")]
        print("%-16s %s pages" % (os.path.basename(pdf), pages[0] if pages else "NO PDF"))


if __name__ == "__main__":
    main()
