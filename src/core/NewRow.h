#ifndef DEMOPLAY_CORE_NEWROW_H
#define DEMOPLAY_CORE_NEWROW_H

// NewRow: appended to a String (String += NewRow()) it adds one line feed (10).
class NewRow {};

#endif
