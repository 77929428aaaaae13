// SPDX-License-Identifier: MIT
// Drawing the scene: every cell as a wall block or a floor square, the ball,
// the goal, and the camera that follows the ball from behind and above.
#pragma once

void display();
void reshape(int width, int height);
void draw_wall_block(int row, int col, unsigned int texture);
void draw_floor_tile(float x0, float x1, float z0, float z1, unsigned int texture);
