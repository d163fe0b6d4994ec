# SPDX-License-Identifier: GPL-3.0-or-later
# The files the game is made from that are no code, named once for every
# build that reads them: the game's resources, its icons, the tests, the
# Windows folder and the web page. The pictures are drawn by
# tools/make-pictures.cpp; the face comes with its licence.
set(THOK_PICTURES_DIR ${PROJECT_SOURCE_DIR}/window/pictures)
set(THOK_FLY_BMP ${THOK_PICTURES_DIR}/fly.bmp)
set(THOK_SPLAT_BMP ${THOK_PICTURES_DIR}/splat.bmp)
set(THOK_FACES_DIR ${PROJECT_SOURCE_DIR}/window/faces)
set(THOK_NARROW_FACE ${THOK_FACES_DIR}/LiberationSansNarrow-Regular.ttf)
