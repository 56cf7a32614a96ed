// The handheld's button numbers (src/platform/platform.h): bit n of a button
// snapshot is button n.
export const Button = Object.freeze({ Up: 0, UpLeft: 1, Left: 2, DownLeft: 3, Down: 4, DownRight: 5, Right: 6,
  UpRight: 7, Start: 8, Select: 9, L: 10, R: 11, A: 12, B: 13, Y: 14, X: 15, VolUp: 16, VolDown: 17, StickPress: 18 });
