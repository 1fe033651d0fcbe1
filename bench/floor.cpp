// The floor the editor is measured against: the least an ncurses program can do on the same
// terminal. It draws a # and moves it with the arrow keys until q.
#include <curses.h>

int main() {
  initscr(), raw(), noecho(), keypad(stdscr, TRUE), curs_set(0);
  int col = 39, row = 11;
  for (int key = 0; key != 'q'; key = getch()) {
    mvaddch(row, col, ' ');
    col += (key == KEY_RIGHT) - (key == KEY_LEFT), row += (key == KEY_DOWN) - (key == KEY_UP);
    mvaddch(row, col, '#'), refresh();
  }
  return endwin();
}
