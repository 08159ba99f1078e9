-- Never runs: the external host named by --host-socket is not there, so the run fails before boot.
Util.Log("the game started without its host")
