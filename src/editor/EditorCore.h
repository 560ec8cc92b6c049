#pragma once
// Widget-free pieces of the ad editor.
