// The gallery's queue list: a vel_SkinList in the main window's list place, skinned as the main
// window skins it, with a hundred rows and columns wider than the list, so that both skinned bars,
// a selected row and the header show in screenshots.
#pragma once

class QWidget;

// Creates the list as a child of `dialog` at the queue list's place (hiding whatever plain
// controls lie there), scrolls it by `rows` rows and `steps` sideways steps and selects `select`
// (-1: none). The dialog owns the list.
void AddQueueListDemo(QWidget* dialog, int rows, int steps, int select);
